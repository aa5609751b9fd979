/*
 * Turns the kernel's identifying data into a BoardModel. decode_revision reads the bit fields of a
 * new-style revision code, and board_from_compatible matches a device tree's compatible list
 * against the same kBoardTypes table plus kEarlyBoards; both fill the shared fields through apply.
 * The other functions unpack raw property bytes: single cells and strings, a memory node's regions
 * summed and rounded, and a peripheral page taken from the soc node's ranges. No state is kept
 * between calls, so every result depends only on the arguments.
 */
#include "core/board_decode.hpp"

#include <pinwork/pinwork.hpp>

namespace pinwork::core {

namespace {

// A board type as the revision code's type field and the device tree's compatible name
// it. The status LED is the kernel's led-act GPIO; -1 where that sits on the firmware's
// expander or the board has none. Compute modules have no connector.
struct BoardType {
  uint32_t code;
  const char* name;
  const char* compatible;
  Soc soc;
  uint8_t hdrpins;
  int32_t status_led;
};

// The hdrrev that apply gives every board of kBoardTypes; only kEarlyBoards carries other layouts.
constexpr uint8_t kFortyPinLayout = 2;

// Rows with an empty compatible can be reached only through a revision code, since
// board_from_compatible skips them.
constexpr BoardType kBoardTypes[] = {
    {0x04, "2B", "raspberrypi,2-model-b", Soc::bcm2836, 40, 47},
    {0x08, "3B", "raspberrypi,3-model-b", Soc::bcm2837, 40, -1},
    {0x09, "Zero", "raspberrypi,model-zero", Soc::bcm2835, 40, 47},
    {0x0A, "CM3", "raspberrypi,3-compute-module", Soc::bcm2837, 0, -1},
    {0x0C, "Zero W", "raspberrypi,model-zero-w", Soc::bcm2835, 40, 47},
    {0x0D, "3B+", "raspberrypi,3-model-b-plus", Soc::bcm2837, 40, 29},
    {0x0E, "3A+", "raspberrypi,3-model-a-plus", Soc::bcm2837, 40, 29},
    {0x10, "CM3+", "", Soc::bcm2837, 0, -1},
    {0x11, "4B", "raspberrypi,4-model-b", Soc::bcm2711, 40, 42},
    {0x12, "Zero 2 W", "raspberrypi,model-zero-2-w", Soc::bcm2837, 40, 29},
    {0x13, "400", "raspberrypi,400", Soc::bcm2711, 40, -1},
    {0x14, "CM4", "raspberrypi,4-compute-module", Soc::bcm2711, 0, 42},
    {0x15, "CM4S", "", Soc::bcm2711, 0, -1},
    {0x17, "5", "raspberrypi,5-model-b", Soc::bcm2712, 40, -1},
    {0x18, "CM5", "raspberrypi,5-compute-module", Soc::bcm2712, 0, -1},
    {0x19, "500", "raspberrypi,500", Soc::bcm2712, 40, -1},
    {0x1A, "CM5 Lite", "", Soc::bcm2712, 0, -1},
};

// The first boards, known to a current kernel only by their device tree.
struct EarlyBoard {
  const char* compatible;
  const char* name;
  uint8_t hdrrev;
  uint8_t hdrpins;
  int32_t status_led;
};

constexpr EarlyBoard kEarlyBoards[] = {
    {"raspberrypi,model-a", "A", 2, 26, 16},       {"raspberrypi,model-b", "B", 1, 26, 16},
    {"raspberrypi,model-b-rev2", "B", 2, 26, 16},  {"raspberrypi,model-a-plus", "A+", 2, 40, 47},
    {"raspberrypi,model-b-plus", "B+", 2, 40, 47}, {"raspberrypi,compute-module", "CM", 2, 0, 47},
};

// Indexed by the revision code's 4-bit processor field, so fields 0 to 4 name a chip and 5 to 15
// give Soc::unknown.
constexpr Soc kProcessors[] = {Soc::bcm2835, Soc::bcm2836, Soc::bcm2837, Soc::bcm2711,
                               Soc::bcm2712};

constexpr std::pair<const char*, Soc> kSocCompatibles[] = {
    {"brcm,bcm2835", Soc::bcm2835}, {"brcm,bcm2836", Soc::bcm2836}, {"brcm,bcm2837", Soc::bcm2837},
    {"brcm,bcm2711", Soc::bcm2711}, {"brcm,bcm2712", Soc::bcm2712},
};

void apply(const BoardType& type, BoardModel& model) {
  model.type = type.name;
  model.hdrrev = kFortyPinLayout;
  model.hdrpins = type.hdrpins;
  model.status_led = type.status_led;
}

}  // namespace

std::string soc_name(Soc soc) {
  switch (soc) {
    case Soc::bcm2835: return "BCM2835";
    case Soc::bcm2836: return "BCM2836";
    case Soc::bcm2837: return "BCM2837";
    case Soc::bcm2711: return "BCM2711";
    case Soc::bcm2712: return "BCM2712";
    case Soc::unknown: break;
  }
  return "";
}

uint32_t soc_base_page(Soc soc) {
  switch (soc) {
    case Soc::bcm2835: return 0x20000;
    case Soc::bcm2836:
    case Soc::bcm2837: return 0x3F000;
    case Soc::bcm2711: return 0xFE000;
    // The SoC's own peripherals; the header's GPIO is in RP1, found by its own window.
    case Soc::bcm2712: return 0x107C000;
    case Soc::unknown: break;
  }
  return 0;
}

Soc revision_soc(uint32_t code) {
  // Old-style codes, with bit 23 clear, have no processor field.
  if ((code & (1u << 23)) == 0) return Soc::unknown;
  const uint32_t processor = (code >> 12) & 0xF;
  return processor < std::size(kProcessors) ? kProcessors[processor] : Soc::unknown;
}

bool is_base_page(Soc soc, uint32_t page) {
  // BCM2711's high-peripheral mode moves the block above 4 GB.
  constexpr uint32_t kBcm2711HighPage = 0x47E000;
  // The page != 0 test keeps Soc::unknown, whose base is 0, from matching a page of 0.
  return (page != 0 && page == soc_base_page(soc)) ||
         (soc == Soc::bcm2711 && page == kBcm2711HighPage);
}

// Example: 0xa02082 has bit 23 set, processor field 2 (BCM2837), type field 0x08 (3B), memory
// field 2 giving 256 << 2 = 1024 MB, and revision 2. On false the model is left untouched.
bool decode_revision(uint32_t code, BoardModel& model) {
  const Soc soc = revision_soc(code);
  const uint32_t type_code = (code >> 4) & 0xFF;
  if (soc == Soc::unknown) return false;
  for (const BoardType& type : kBoardTypes) {
    if (type.code != type_code) continue;
    apply(type, model);
    model.soc = soc;
    model.memory_mb = 256u << ((code >> 20) & 0x7);
    model.revision = static_cast<uint8_t>(code & 0xF);
    return true;
  }
  return false;
}

std::string memory_text(uint32_t memory_mb) {
  if (memory_mb == 0) return "";
  // Sizes of 1024 MB and up are whole gigabytes by integer division, so 1536 would show as 1GB.
  return memory_mb < 1024 ? UNum2Str(memory_mb) + "MB" : UNum2Str(memory_mb / 1024) + "GB";
}

std::string composed_revision(const BoardModel& model, const std::string& code_text) {
  return "rev" + UNum2Str(model.revision) + ";" + memory_text(model.memory_mb) + ";" + model.type +
         ";" + code_text + ";" + UNum2Str(model.hdrpins);
}

// Big-endian: bytes 00 a0 20 82 give 0x00a02082. Any other length leaves cell unchanged.
bool read_cell(const std::string& bytes, uint32_t& cell) {
  if (bytes.size() != 4) return false;
  cell = 0;
  for (unsigned char byte : bytes) cell = cell << 8 | byte;
  return true;
}

bool read_string_property(const std::string& bytes, std::string& text) {
  if (bytes.empty() || bytes.back() != '\0') return false;
  text = bytes.substr(0, bytes.find('\0'));
  return true;
}

bool board_from_compatible(const std::string& compatible, BoardModel& model) {
  // The trailing NUL guarantees that the find below always meets a terminator, so end is never
  // npos.
  if (compatible.empty() || compatible.back() != '\0') return false;
  // Filled in a local so that model is unchanged when no board is recognised.
  BoardModel found;
  bool known_board = false;
  for (size_t start = 0; start < compatible.size();) {
    const size_t end = compatible.find('\0', start);
    const std::string entry = compatible.substr(start, end - start);
    start = end + 1;
    // A brcm entry sets the processor wherever it appears, even after the board entry, and a later
    // one overwrites an earlier one. Only the first recognised board entry counts.
    for (const auto& [name, soc] : kSocCompatibles)
      if (entry == name) found.soc = soc;
    if (known_board) continue;
    for (const BoardType& type : kBoardTypes) {
      // Skipping empty table names stops an empty entry, produced by two NULs in a row, from
      // matching them.
      if (*type.compatible == '\0' || entry != type.compatible) continue;
      apply(type, found);
      if (found.soc == Soc::unknown) found.soc = type.soc;
      known_board = true;
    }
    for (const EarlyBoard& board : kEarlyBoards) {
      if (entry != board.compatible) continue;
      found.type = board.name;
      found.hdrrev = board.hdrrev;
      found.hdrpins = board.hdrpins;
      found.status_led = board.status_led;
      // An early board with no brcm entry before it is taken as BCM2835.
      if (found.soc == Soc::unknown) found.soc = Soc::bcm2835;
      known_board = true;
    }
  }
  if (!known_board) return false;
  model = found;
  return true;
}

bool memory_from_reg(const std::string& reg, uint32_t address_cells, uint32_t size_cells,
                     uint32_t& memory_mb) {
  // Each region is its address cells followed by its size cells, 4 bytes per cell; address_cells
  // may be 0.
  const size_t region = 4 * (address_cells + size_cells);
  if (address_cells > 2 || size_cells < 1 || size_cells > 2 || reg.empty() ||
      reg.size() % region != 0)
    return false;
  uint64_t total = 0;
  for (size_t start = 0; start < reg.size(); start += region) {
    uint64_t size = 0;
    for (uint32_t i = 0; i < size_cells; ++i) {
      uint32_t cell = 0;
      read_cell(reg.substr(start + 4 * (address_cells + i), 4), cell);
      size = size << 32 | cell;
    }
    total += size;
  }
  // Bytes are rounded up to whole MB and then to a power of two: 948 MB of regions reports 1024.
  const uint64_t mb = (total + (1u << 20) - 1) >> 20;
  // The 1 << 20 MB cap keeps the power of two below within uint32_t.
  if (mb == 0 || mb > (uint64_t{1} << 20)) return false;
  uint32_t rounded = 1;
  while (rounded < mb) rounded <<= 1;
  memory_mb = rounded;
  return true;
}

bool ranges_base_page(const std::string& ranges, uint32_t child_cells, uint32_t parent_cells,
                      uint32_t& base_page) {
  if (ranges.size() % 4 != 0 || child_cells < 1 || child_cells > 2 || parent_cells < 1 ||
      parent_cells > 2)
    return false;
  const size_t first = child_cells * 4;
  // Only the first range's child and parent address must be present; its size cells are not read.
  if (ranges.size() < first + parent_cells * 4) return false;
  uint64_t address = 0;
  for (uint32_t i = 0; i < parent_cells; ++i) {
    uint32_t cell = 0;
    if (!read_cell(ranges.substr(first + i * 4, 4), cell)) return false;
    address = address << 32 | cell;
  }
  // Example: parent cells 0x0 and 0xfe000000 give address 0xfe000000 and page 0xFE000; the page
  // must also fit in 32 bits.
  if (address == 0 || address % 4096 != 0 || address / 4096 > UINT32_MAX) return false;
  base_page = static_cast<uint32_t>(address / 4096);
  return true;
}

}  // namespace pinwork::core
