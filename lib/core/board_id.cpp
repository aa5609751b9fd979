#include <cstdio>

#include "core/shell_lines.hpp"
#include "platform/os.hpp"
#include <pinwork/pinwork.hpp>

namespace pinwork {

namespace {

struct BoardIdentity {
  std::string serial, hardware, processor, bogomips, features, revision;
  std::string min_freq, cur_freq, max_freq;
  uint8_t revnum = 0;
  uint8_t hdrrev = 0;
  uint8_t i2c_bus = 0;
  uint8_t hdrpins = 40;
  uint8_t status_led = 0;
};

// Never destroyed: the exit procedure asks for the board at process end.
BoardIdentity& identity() {
  static auto* board = new BoardIdentity;
  return *board;
}

struct RevisionRow {
  uint32_t first, last;
  const char* text;
  uint8_t revnum, i2c_bus, hdrrev, status_led, hdrpins;
};

constexpr RevisionRow kRevisionTable[] = {
    {0x0, 0x3, "rev1;256MB;B", 1, 0, 1, 16, 26},
    {0x4, 0x6, "rev2;256MB;B", 2, 1, 2, 16, 26},
    {0x7, 0x9, "rev2;256MB;A", 2, 1, 2, 16, 26},
    {0xD, 0xF, "rev2;512MB;B", 2, 1, 2, 16, 26},
    {0x10, 0x10, "rev1;512MB;B+", 1, 0, 2, 47, 40},
    {0x11, 0x11, "rev1;512MB;CM", 1, 0, 2, 47, 0},
    {0x12, 0x12, "rev1;256MB;A+", 1, 0, 2, 47, 40},
    {0x100092, 0x100092, "rev1;512MB;Z", 1, 0, 2, 47, 40},
    {0x201041, 0x201041, "rev3;1GB;PI2B", 3, 1, 2, 47, 40},
    {0x221041, 0x221041, "rev3;1GB;PI2B", 3, 1, 2, 47, 40},
};

// The first line of a kernel file, or empty when it cannot be read.
std::string first_line(const std::string& path) {
  std::string content;
  if (!os::read_file(path, content)) return "";
  StringList lines = core::split_lines(content);
  return lines.empty() ? "" : lines.front();
}

std::string lookup(const StringList& lines, const std::string& key) {
  const std::string wanted = Upper(key);
  for (const auto& line : lines) {
    if (Upper(line).rfind(wanted, 0) != 0) continue;
    size_t colon = line.find(':');
    size_t start = colon == std::string::npos ? 1 : colon + 2;
    return start < line.size() ? line.substr(start) : "";
  }
  return "";
}

}  // namespace

void Get_CPU_INFO_Init() {
  BoardIdentity& board = identity();
  board = BoardIdentity{};
  const std::string freq_dir = "/sys/devices/system/cpu/cpu0/cpufreq/";
  board.min_freq = first_line(freq_dir + "cpuinfo_min_freq");
  board.cur_freq = first_line(freq_dir + "cpuinfo_cur_freq");
  board.max_freq = first_line(freq_dir + "cpuinfo_max_freq");

  std::string cpuinfo;
  if (!os::read_file("/proc/cpuinfo", cpuinfo)) return;
  const StringList lines = core::split_lines(cpuinfo);
  board.serial = lookup(lines, "Serial");
  board.hardware = lookup(lines, "Hardware");
  board.processor = lookup(lines, "Processor");
  board.bogomips = lookup(lines, "BogoMIPS");
  board.features = lookup(lines, "Features");
  board.revision = lookup(lines, "Revision");

  board.i2c_bus = 1;
  board.status_led = 47;
  board.revnum = 0;
  board.hdrrev = 0;

  // All 32 bits are read: the flag bits above bit 23 (bit 31 included) must not turn
  // a known board into code 0.
  uint32_t code = 0;
  if (!Str2UNum("$" + board.revision, code)) code = 0;
  const uint32_t selector = code & 0x7FFFFF;
  for (const auto& row : kRevisionTable) {
    if (selector < row.first || selector > row.last) continue;
    board.revnum = row.revnum;
    board.i2c_bus = row.i2c_bus;
    board.hdrrev = row.hdrrev;
    board.status_led = row.status_led;
    board.hdrpins = row.hdrpins;
    board.revision = std::string(row.text) + ";" + board.revision + ";" + UNum2Str(row.hdrpins);
    return;
  }
  LOG_Line(Log_ERROR, "Get_CPU_INFO_Init: (0x" + Num2Hex(code, 8) + ") unknown rev:" + board.revision +
                          ": RPI not supported");
}

int32_t board_query(int32_t selector) {
  switch (selector) {
    case 1:
    case 2: return 4096;
    case 3: return Upper(identity().hardware) == "BCM2709" ? 0x3F000 : 0x20000;
    case 4:
    case 6:
    case 8: return 1;
    case 5: return os::runs_on_arm() ? 1 : 0;
    case 7: {
      const std::string soc = Upper(identity().hardware);
      return board_query(5) == 1 && (soc == "BCM2708" || soc == "BCM2709") ? 1 : 0;
    }
    default: return 0;
  }
}

bool target_is_arm() { return board_query(5) == 1; }
bool board_supported() { return board_query(7) == 1; }
bool board_has_mmap() { return board_query(4) == 1; }
bool board_has_sysfs_gpio() { return board_query(6) == 1; }
bool board_has_threads() { return board_query(8) == 1; }
int32_t peripheral_base_page() { return board_query(3); }

std::string rpi_snr() { return identity().serial; }
std::string rpi_hw() { return identity().hardware; }
std::string rpi_proc() { return identity().processor; }
std::string rpi_mips() { return identity().bogomips; }
std::string rpi_features() { return identity().features; }
std::string rpi_rev() { return identity().revision; }

std::string rpi_freq() {
  const BoardIdentity& board = identity();
  return board.min_freq + ";" + board.cur_freq + ";" + board.max_freq + ";Hz";
}

uint8_t rpi_revnum() { return identity().revnum; }
uint8_t rpi_hdrrev() { return identity().hdrrev; }
uint8_t rpi_hdrpins() { return identity().hdrpins; }
uint8_t rpi_status_led() { return identity().status_led; }

uint8_t rpi_i2c_bus(uint8_t bus) {
  const uint8_t bus1 = identity().i2c_bus;
  return bus == 1 ? bus1 : static_cast<uint8_t>((bus1 + 1) % 2);
}

void rpi_show_info() {
  ShowStringList({"rpi Snr  : " + rpi_snr(), "rpi HW   : " + rpi_hw(), "rpi proc : " + rpi_proc(),
                  "rpi rev  : " + rpi_rev(), "rpi mips : " + rpi_mips(), "rpi Freq : " + rpi_freq()});
}

}  // namespace pinwork
