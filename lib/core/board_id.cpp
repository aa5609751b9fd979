#include <cstdio>
#include <pinwork/pinwork.hpp>

#include "base/os.hpp"
#include "base/split_lines.hpp"
#include "core/board_soc.hpp"

namespace pinwork {

namespace {

struct BoardIdentity {
  std::string serial, hardware, processor, bogomips, features, revision;
  std::string min_freq, cur_freq, max_freq;
  uint8_t revnum = 0;
  uint8_t hdrrev = 0;
  uint8_t i2c_bus = 0;
  uint8_t hdrpins = 40;
  int32_t status_led = 0;
  // Filled when a revision code or the device tree named the board.
  core::BoardModel model;
  std::string model_name;    // the device tree's model
  uint32_t ranges_page = 0;  // the soc node's bus address, 0 when not read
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
  uint32_t memory_mb;
};

constexpr RevisionRow kRevisionTable[] = {
    {0x0, 0x3, "rev1;256MB;B", 1, 0, 1, 16, 26, 256},
    {0x4, 0x6, "rev2;256MB;B", 2, 1, 2, 16, 26, 256},
    {0x7, 0x9, "rev2;256MB;A", 2, 1, 2, 16, 26, 256},
    {0xD, 0xF, "rev2;512MB;B", 2, 1, 2, 16, 26, 512},
    // The 40-pin boards carry I2C1 on header pins 3 and 5, as every later board does.
    {0x10, 0x10, "rev1;512MB;B+", 1, 1, 2, 47, 40, 512},
    {0x11, 0x11, "rev1;512MB;CM", 1, 0, 2, 47, 0, 512},
    {0x12, 0x12, "rev1;256MB;A+", 1, 1, 2, 47, 40, 256},
    {0x100092, 0x100092, "rev1;512MB;Z", 1, 1, 2, 47, 40, 512},
    {0x201041, 0x201041, "rev3;1GB;PI2B", 3, 1, 2, 47, 40, 1024},
    {0x221041, 0x221041, "rev3;1GB;PI2B", 3, 1, 2, 47, 40, 1024},
};

constexpr const char* kDeviceTree = "/proc/device-tree/";

// A device-tree property's bytes, empty when it cannot be read.
std::string property(const std::string& name) {
  std::string bytes;
  return os::read_file(kDeviceTree + name, bytes) ? bytes : std::string();
}

// A cell count of the tree (#address-cells), or fallback when it is missing or odd.
uint32_t cell_count(const std::string& name, uint32_t fallback) {
  uint32_t cells = 0;
  return core::read_cell(property(name), cells) && (cells == 1 || cells == 2) ? cells : fallback;
}

// The board revision code a current kernel keeps in the device tree, 0 when there is none.
uint32_t device_tree_revision() {
  uint32_t code = 0;
  return core::read_cell(property("system/linux,revision"), code) ? code : 0;
}

// The memory the device tree's memory node describes, 0 when there is none.
uint32_t device_tree_memory() {
  for (const std::string& node : os::list_dir("/proc/device-tree")) {
    uint32_t memory_mb = 0;
    if (node.starts_with("memory") &&
        core::memory_from_reg(property(node + "/reg"), cell_count("#address-cells", 1),
                              cell_count("#size-cells", 1), memory_mb))
      return memory_mb;
  }
  return 0;
}

// The kernel writes the code with at least four lower-case digits.
std::string code_text(uint32_t code) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (; code != 0 || text.size() < 4; code >>= 4) text.insert(text.begin(), kDigits[code & 0xF]);
  return text;
}

void apply_model(BoardIdentity& board, const core::BoardModel& model) {
  board.model = model;
  board.hdrrev = model.hdrrev;
  board.hdrpins = model.hdrpins;
  board.status_led = model.status_led;
}

// A row of the table also names a processor: the code's field on new-style codes, the
// first chip on the old ones. Code 0 is what a kernel writes when it knows no board.
void identify_row(BoardIdentity& board, const RevisionRow& row, uint32_t code) {
  if (code == 0) return;
  if (!core::decode_revision(code, board.model)) {
    board.model.soc = core::Soc::bcm2835;
    board.model.type = Select_Item(row.text, ";", "", 3);
  }
  board.model.memory_mb = row.memory_mb;
}

// The first line of a kernel file, or empty when it cannot be read.
std::string first_line(const std::string& path) {
  std::string content;
  if (!os::read_file(path, content)) return "";
  StringList lines = base::split_lines(content);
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

void read_device_tree(BoardIdentity& board) {
  core::read_string_property(property("model"), board.model_name);
  uint32_t page = 0;
  if (core::ranges_base_page(property("soc/ranges"), cell_count("soc/#address-cells", 1),
                             cell_count("#address-cells", 1), page))
    board.ranges_page = page;
}

// The processor whose base the board has: the 2015 kernels' chip names first.
core::Soc base_processor(const BoardIdentity& board) {
  const std::string hardware = Upper(board.hardware);
  if (hardware == "BCM2708") return core::Soc::bcm2835;
  if (hardware == "BCM2709") return core::Soc::bcm2836;
  return board.model.soc;
}

uint32_t processor_base_page(const BoardIdentity& board) {
  const uint32_t page = core::soc_base_page(base_processor(board));
  return page != 0 ? page : 0x20000;
}

// The ranges name the base the firmware chose, but only a base the processor has is
// mapped: a wrong page of /dev/mem reaches other hardware, not the GPIO block.
void check_ranges_base(BoardIdentity& board) {
  if (board.ranges_page == 0 || core::is_base_page(base_processor(board), board.ranges_page))
    return;
  if (board_supported())
    LOG_Line(Log_WARNING, "Get_CPU_INFO_Init: peripheral base 0x" +
                              Num2Hex(uint64_t{board.ranges_page} * 4096, 8) +
                              " of the device tree is not a " +
                              core::soc_name(base_processor(board)) + " base, using 0x" +
                              Num2Hex(uint64_t{processor_base_page(board)} * 4096, 8));
  board.ranges_page = 0;
}

bool drivable_soc(core::Soc soc) {
  return soc == core::Soc::bcm2835 || soc == core::Soc::bcm2836 || soc == core::Soc::bcm2837 ||
         soc == core::Soc::bcm2711 || soc == core::Soc::bcm2712;
}

// The cpufreq values and the cpuinfo lines; false without a readable cpuinfo.
bool read_kernel_files(BoardIdentity& board) {
  const std::string freq_dir = "/sys/devices/system/cpu/cpu0/cpufreq/";
  board.min_freq = first_line(freq_dir + "cpuinfo_min_freq");
  board.cur_freq = first_line(freq_dir + "cpuinfo_cur_freq");
  board.max_freq = first_line(freq_dir + "cpuinfo_max_freq");

  std::string cpuinfo;
  if (!os::read_file("/proc/cpuinfo", cpuinfo)) return false;
  const StringList lines = base::split_lines(cpuinfo);
  board.serial = lookup(lines, "Serial");
  board.hardware = lookup(lines, "Hardware");
  board.processor = lookup(lines, "Processor");
  board.bogomips = lookup(lines, "BogoMIPS");
  board.features = lookup(lines, "Features");
  board.revision = lookup(lines, "Revision");
  return true;
}

// Identifies the board from its revision code and the code's text.
void identify_code(BoardIdentity& board, uint32_t code, const std::string& text) {
  const uint32_t selector = code & 0x7FFFFF;
  for (const auto& row : kRevisionTable) {
    if (selector < row.first || selector > row.last) continue;
    board.revnum = row.revnum;
    board.i2c_bus = row.i2c_bus;
    board.hdrrev = row.hdrrev;
    board.status_led = row.status_led;
    board.hdrpins = row.hdrpins;
    board.revision = std::string(row.text) + ";" + text + ";" + UNum2Str(row.hdrpins);
    identify_row(board, row, code);
    return;
  }
  if (core::BoardModel model; core::decode_revision(code, model)) {
    apply_model(board, model);
    board.revnum = model.revision;
    board.revision = core::composed_revision(model, text);
    return;
  }
  // A Pi 5 family board of a type not listed yet is still one of that family.
  if (core::revision_soc(code) == core::Soc::bcm2712) {
    board.model.soc = core::Soc::bcm2712;
    return;
  }
  const std::string unknown = "Get_CPU_INFO_Init: (0x" + Num2Hex(code, 8) + ") unknown rev:" + text;
  // The chip alone makes a board drivable: then the code only costs the board's details.
  if (board_supported())
    LOG_Line(Log_WARNING, unknown + ": board unknown, driven as " + Upper(board.hardware));
  else
    LOG_Line(Log_ERROR, unknown + ": RPI not supported");
}

void identify(BoardIdentity& board) {
  if (!read_kernel_files(board)) return;
  board.i2c_bus = 1;
  board.status_led = 47;
  board.revnum = 0;
  board.hdrrev = 0;
  read_device_tree(board);

  // All 32 bits are read: the flag bits above bit 23 (bit 31 included) must not turn
  // a known board into code 0.
  uint32_t code = 0;
  if (!Str2UNum("$" + board.revision, code)) code = 0;
  std::string text = board.revision;
  if (code == 0) {
    // 64-bit and mainline kernels write no code (or 0000): the device tree may hold it,
    // or name the board by its compatible list.
    code = device_tree_revision();
    if (code != 0) {
      text = code_text(code);
      board.revision = text;
    } else if (core::BoardModel model; core::board_from_compatible(property("compatible"), model)) {
      model.memory_mb = device_tree_memory();
      apply_model(board, model);
      return;
    }
  }
  identify_code(board, code, text);
}

}  // namespace

void Get_CPU_INFO_Init() {
  BoardIdentity& board = identity();
  board = BoardIdentity{};
  identify(board);
  check_ranges_base(board);
}

int32_t board_query(int32_t selector) {
  switch (selector) {
    case 1:
    case 2: return 4096;
    case 3: {
      // Current kernels name BCM2835 on every model, so the device tree or the identified
      // processor decides there.
      const BoardIdentity& board = identity();
      return static_cast<int32_t>(board.ranges_page != 0 ? board.ranges_page
                                                         : processor_base_page(board));
    }
    case 4:
    case 6:
    case 8: return 1;
    case 5: return os::runs_on_arm() ? 1 : 0;
    case 7: {
      const core::Soc soc = identity().model.soc;
      if (!os::runs_on_arm()) return 0;
      const std::string hardware = Upper(identity().hardware);
      return hardware == "BCM2708" || hardware == "BCM2709" || drivable_soc(soc) ? 1 : 0;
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
int32_t rpi_status_led() { return identity().status_led; }

std::string rpi_model() {
  const BoardIdentity& board = identity();
  if (!board.model_name.empty()) return board.model_name;
  return board.model.type.empty() ? "" : "Raspberry Pi " + board.model.type;
}

std::string rpi_soc() { return core::soc_name(identity().model.soc); }
uint32_t rpi_memory_mb() { return identity().model.memory_mb; }

uint8_t rpi_i2c_bus(uint8_t bus) {
  const uint8_t bus1 = identity().i2c_bus;
  return bus == 1 ? bus1 : static_cast<uint8_t>((bus1 + 1) % 2);
}

void rpi_show_info() {
  ShowStringList({"rpi Snr  : " + rpi_snr(), "rpi HW   : " + rpi_hw(), "rpi proc : " + rpi_proc(),
                  "rpi rev  : " + rpi_rev(), "rpi mips : " + rpi_mips(),
                  "rpi Freq : " + rpi_freq()});
}

namespace core {

Soc board_soc() { return identity().model.soc; }

double pwm_oscillator_hz() { return board_soc() == Soc::bcm2711 ? 54000000.0 : 19200000.0; }

std::string unsupported_board_line() { return "pinwork: not running on supported rpi HW"; }

}  // namespace core

}  // namespace pinwork
