/*
 * Runs external commands through the process helper: one passes a command line to a shell and
 * hands back its status and output lines, the other sets a serial device's speed with stty.
 */
#include <pinwork/pinwork.hpp>

#include "base/os.hpp"
#include "base/split_lines.hpp"

namespace pinwork {

int32_t call_external_prog(const std::string& cmdline, StringList& output) {
  if (cmdline.empty()) {
    LOG_Line(Log_ERROR, "call_external_prog: empty cmdline " + cmdline);
    return -1;
  }
  std::string collected;
  // Going through /bin/sh -c lets cmdline use pipes and redirection. The old contents of output
  // are replaced, even when the command fails.
  int status = os::run({"/bin/sh", "-c", cmdline}, collected);
  output = base::split_lines(collected);
  return status;
}

void Set_stty_speed(const std::string& device_at_speed) {
  const std::string device = Select_Item(device_at_speed, "@", "", 1);
  int32_t speed;
  // The text after "@" is the speed. If it is missing or not a number, the speed is 9600.
  if (!Str2Num(Select_Item(device_at_speed, "@", "", 2), speed)) speed = 9600;
  if (!os::exists(device)) {
    LOG_Line(Log_ERROR, "Set_stty_speed: device does not exist: " + device_at_speed);
    return;
  }
  std::string discarded;
  os::run({"stty", "-F", device, std::to_string(static_cast<uint32_t>(speed))}, discarded);
}

}  // namespace pinwork
