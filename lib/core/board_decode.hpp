#pragma once

// Decoding of what today's kernels say about the board: the new-style revision code's
// fields, the device tree's compatible list, its linux,revision cell and the soc node's
// ranges. Pure functions over the files' bytes, so bad input can be tested without a board.

#include <cstdint>
#include <string>

namespace pinwork::core {

enum class Soc { unknown, bcm2835, bcm2836, bcm2837, bcm2711, bcm2712 };

// What is known about a board once a source identified it.
struct BoardModel {
  Soc soc = Soc::unknown;
  std::string type;    // "3B", "Zero 2 W", ...
  uint8_t hdrrev = 0;  // connector layout of the pin tables
  uint8_t hdrpins = 40;
  int32_t status_led = -1;  // -1: the LED sits behind the firmware's GPIO expander
  uint32_t memory_mb = 0;   // 0: unknown
  uint8_t revision = 0;     // the code's revision field
};

// "BCM2837", or empty for an unknown processor.
std::string soc_name(Soc soc);
// The peripheral base in 4096-byte pages of a processor (0 when unknown).
uint32_t soc_base_page(Soc soc);
// True when the processor can have its peripherals at page (BCM2711 has two bases).
bool is_base_page(Soc soc, uint32_t page);

// The board's memory in MB from a memory node's reg (address and size cells per region):
// the regions' sizes added and rounded up to a power of two, since the firmware keeps the
// graphics processor's share out of the node. False for a malformed or empty reg.
bool memory_from_reg(const std::string& reg, uint32_t address_cells, uint32_t size_cells,
                     uint32_t& memory_mb);

// The processor field of a new-style code (bit 23 set); Soc::unknown otherwise.
Soc revision_soc(uint32_t code);
// A new-style code (bit 23 set) with a known processor and board type; false otherwise.
bool decode_revision(uint32_t code, BoardModel& model);
// The composed revision text of a decoded code, e.g. "rev2;1GB;3B;a02082;40".
std::string composed_revision(const BoardModel& model, const std::string& code_text);
// "256MB", "1GB", ...
std::string memory_text(uint32_t memory_mb);

// A big-endian 32-bit cell from a property of exactly four bytes.
bool read_cell(const std::string& bytes, uint32_t& cell);
// The board from a device tree's compatible property (NUL-separated strings, each ended
// by a NUL); false unless it names a known Raspberry Pi board.
bool board_from_compatible(const std::string& compatible, BoardModel& model);
// A device-tree string property up to its NUL; false when it has no terminating NUL.
bool read_string_property(const std::string& bytes, std::string& text);
// The parent address of the soc node's first range, in pages: child cells, then
// parent_cells cells (two make a 64-bit address), then size cells. False for a property
// whose length is not whole cells, too short, or an address that is zero or not
// page-aligned.
bool ranges_base_page(const std::string& ranges, uint32_t child_cells, uint32_t parent_cells,
                      uint32_t& base_page);

}  // namespace pinwork::core
