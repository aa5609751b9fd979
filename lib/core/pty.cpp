/*
 * Creates a pseudo-terminal pair through /dev/ptmx and can make a symlink to its slave with the ln
 * and unlink tools. It then sets local-mode flags and exchanges text through the master
 * descriptor. ptmx_open fills the Terminal_device_t that ptmx_read and ptmx_write take; its rbuf,
 * rcnt and rpos carry one read chunk across ptmx_read calls, so lines are handed out one at a
 * time. Test_BiDirectionDevice_in_UserSpace drives these calls against programs in other
 * terminals.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <cstdio>
#include <cstring>
#include <pinwork/pinwork.hpp>

#include "base/os.hpp"
#include "base/print.hpp"
#include "base/split_lines.hpp"
#include "core/selftest_stop.hpp"

namespace pinwork {

namespace {

constexpr const char* kMaster = "/dev/ptmx";
// Pause after running the tools, before the link is checked again.
constexpr uint32_t kToolSettleMs = 500;

// Every path is an argument of its own ("--" ends the options), so no shell and no
// option parser reads a path as anything but a path.
void run_tool(const std::vector<std::string>& argv, StringList& collected) {
  std::string output;
  // The tool's own result is not used; the link_exists checks afterwards decide success.
  os::run(argv, output);
  for (auto& line : base::split_lines(output)) collected.push_back(std::move(line));
}

bool open_pair(Terminal_device_t& device) {
  device.fdmaster = os::open(kMaster, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (device.fdmaster < 0) {
    LOG_Line(Log_ERROR, "ptmx: cannot open /dev/ptmx");
    return false;
  }
  // grantpt and unlockpt must succeed before the slave's name is asked for and the slave is
  // opened.
  if (grantpt(device.fdmaster) != 0) {
    LOG_Line(Log_ERROR, "ptmx: cannot grantpt");
    return false;
  }
  if (unlockpt(device.fdmaster) != 0) {
    LOG_Line(Log_ERROR, "ptmx: cannot unlockpt");
    return false;
  }
  char name[256];
  if (ptsname_r(device.fdmaster, name, sizeof name) != 0 || !*name) {
    LOG_Line(Log_ERROR, "ptmx: cannot get slavepath");
    return false;
  }
  device.slavepath = name;
  // O_NOCTTY: the library must not become the process's controlling terminal.
  device.fdslave = os::open(name, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (device.fdslave < 0) {
    LOG_Line(Log_ERROR, "ptmx: cannot open " + device.slavepath);
    return false;
  }
  if (!os::exists(device.slavepath)) {
    LOG_Line(Log_ERROR, "ptmx: not created " + device.slavepath);
    return false;
  }
  return true;
}

// Links linkpath to the slave; false only when the link could not be made.
bool link_slave(Terminal_device_t& device, uint32_t setflags, uint32_t clrflags) {
  const std::string& link = device.linkpath;
  // A link already at linkpath is removed first, with a listing logged for diagnosis.
  if (os::link_exists(link)) {
    LOG_Line(Log_WARNING, "ptmx, link exits: " + link + " (unlink " + link + ")");
    StringList listing;
    run_tool({"unlink", "--", link}, listing);
    run_tool({"ls", "-l", "--", link}, listing);
    LOG_Lines(Log_WARNING, listing);
    wait_milliseconds(kToolSettleMs);
  }
  if (os::link_exists(link)) {
    LOG_Line(Log_ERROR, "ptmx: link already exists: " + link);
    // A link that survives unlink counts as linked, and the flags below are then not set.
    return true;
  }
  StringList listing;
  run_tool({"ln", "-s", "--", device.slavepath, link}, listing);
  run_tool({"ls", "-l", "--", link}, listing);
  wait_milliseconds(kToolSettleMs);
  const bool linked = os::link_exists(link);
  if (!linked) {
    LOG_Line(Log_ERROR,
             "ptmx: cannot create link " + link + " (ln -s " + device.slavepath + " " + link + ")");
    LOG_Lines(Log_ERROR, listing);
  }
  termios attributes;
  if (tcgetattr(device.fdmaster, &attributes) == 0) {
    // Bits are set before they are cleared, so a bit in both masks ends up clear; the test passes
    // clrflags ECHO to turn echo off. This runs even when the link failed.
    attributes.c_lflag = (attributes.c_lflag | setflags) & ~clrflags;
    tcsetattr(device.fdmaster, TCSANOW, &attributes);
  }
  return linked;
}

}  // namespace

bool ptmx_open(Terminal_device_t& device, const std::string& linkpath, uint32_t setflags,
               uint32_t clrflags) {
  // Fields are reset first; fdslave -1 makes the result false when open_pair stops early.
  device.slavepath.clear();
  device.masterpath = kMaster;
  device.linkpath = linkpath;
  device.fdslave = -1;
  // rcnt -1 with rpos 0 makes the first ptmx_read issue a read.
  device.rcnt = -1;
  device.rpos = 0;
  bool linked = true;
  if (open_pair(device) && !linkpath.empty()) linked = link_slave(device, setflags, clrflags);
  return device.fdmaster >= 0 && device.fdslave >= 0 && !device.slavepath.empty() && linked;
}

std::string ptmx_read(Terminal_device_t& device, bool all) {
  std::string result;
  if (device.fdmaster < 0) return result;
  // rpos 0 means the last chunk is used up. The descriptor is non-blocking, so rcnt can be 0 or
  // negative when nothing waits, which yields an empty result.
  if (device.rpos <= 0) {
    device.rcnt = static_cast<int32_t>(os::read(device.fdmaster, device.rbuf, sizeof device.rbuf));
    device.rpos = 0;
  }
  if (all) {
    if (device.rcnt > 0) result.assign(reinterpret_cast<const char*>(device.rbuf), device.rcnt);
    device.rpos = 0;
    return result;
  }
  // Example: the chunk "ab\r\ncd" returns "ab" with rpos 4, then "cd" from the same chunk; a line
  // with no newline is returned as far as the chunk goes.
  while (device.rpos < device.rcnt) {
    char c = static_cast<char>(device.rbuf[device.rpos++]);
    if (c == '\n') break;
    if (c != '\r') result += c;
  }
  // A line end in the middle leaves the rest for the next call, which then does not read.
  if (device.rpos >= device.rcnt) device.rpos = 0;
  return result;
}

void ptmx_write(Terminal_device_t& device, const std::string& text) {
  // Nothing is written before ptmx_open produced a master; the write's result is not checked.
  if (device.fdmaster >= 0) os::write(device.fdmaster, text.data(), text.size());
}

void ptmx_show_received(const std::string& text) { base::print_line("Received: " + text); }

void Test_BiDirectionDevice_in_UserSpace() {
  constexpr int kLoops = 100;
  base::print_line("Start of Test_BiDirectionDevice_in_UserSpace, do " + Num2Str(kLoops) +
                   " loops (user root)");
  Terminal_device_t device{};
  if (!ptmx_open(device, "/dev/testbidir", 0, ECHO)) {
    base::print_line("ptmx init failed");
    return;
  }
  // Only the programs in the other terminals hold the slave open from here on.
  os::close(device.fdslave);
  base::print_line(
      "Screen1: pls. open 2 additional terminal sessions (e.g. with putty to your pi user:root)");
  base::print_line("filedescriptor master: " + Num2Str(device.fdmaster) +
                   "   fdslave: " + Num2Str(device.fdslave));
  base::print_line("masterpath: " + device.masterpath);
  base::print_line("slavepath:  " + device.slavepath);
  base::print_line("linkpath:   " + device.linkpath + " linked to " + device.slavepath);
  base::print_line("do a cat " + device.linkpath +
                   " on screen2, to see data which was written to master device");
  base::print_line("do a echo xxxxx >> " + device.linkpath +
                   " on screen3 to pass data which the master can read");
  // The loop runs only when selftest_wait returns true, and each later false return stops it
  // early.
  if (core::selftest_wait(5000)) {
    base::print_line("Start to write Hello#<nr> to master device");
    for (int n = 1; n <= kLoops; ++n) {
      std::string line = ptmx_read(device, false);
      if (!line.empty()) ptmx_show_received(line);
      ptmx_write(device, "Hello#" + Num2Str(n) + "\n");
      if (!core::selftest_wait(1000)) break;
    }
  }
  base::print_line("closing " + device.linkpath);
  // Closing the master ends the slave side that screen2 reads.
  os::close(device.fdmaster);
  base::print_line(
      "End of Test_BiDirectionDevice_in_UserSpace (you should get an Input/output error on screen2 "
      "now)");
}

}  // namespace pinwork
