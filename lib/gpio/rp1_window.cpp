/*
 * Finds the CPU address of RP1's peripheral window by walking two device-tree ranges properties,
 * RP1 to PCI and then PCI to CPU. The result is kept in one atomic that address_of and
 * pwm0_device_name read. Until an address is stored, and whenever the walk fails, the Pi 5's fixed
 * window is used.
 */
#include "gpio/rp1_window.hpp"

#include <atomic>
#include <pinwork/pinwork.hpp>

#include "base/os.hpp"
#include "core/board_decode.hpp"

namespace pinwork::gpio::rp1 {

namespace {

constexpr uint64_t kRp1Address = 0xc040000000;
// The Pi 5 and its family: PCIe BAR1 of the RP1 port.
constexpr uint64_t kPi5Window = 0x1f00000000;
constexpr uint32_t kPciMemorySpace = 0x02000000;
constexpr const char* kRp1Node = "/proc/device-tree/axi/pcie@120000/rp1/ranges";
constexpr const char* kPcieNode = "/proc/device-tree/axi/pcie@120000/ranges";

std::atomic<uint64_t> g_window{kPi5Window};

// The big-endian cells of a property; empty when unreadable or not whole cells.
std::vector<uint32_t> cells_of(const std::string& path) {
  std::string bytes;
  std::vector<uint32_t> cells;
  // A property whose length is not a multiple of four is rejected whole rather than cut short.
  if (!os::read_file(path, bytes) || bytes.size() % 4 != 0) return cells;
  for (size_t at = 0; at < bytes.size(); at += 4) {
    uint32_t cell = 0;
    core::read_cell(bytes.substr(at, 4), cell);
    cells.push_back(cell);
  }
  return cells;
}

uint64_t joined(uint32_t high, uint32_t low) { return uint64_t{high} << 32 | low; }

// RP1's ranges: RP1 address (2 cells), PCI address (3: space, high, low), size (2).
bool rp1_to_pci(uint64_t& pci_address) {
  const std::vector<uint32_t> cells = cells_of(kRp1Node);
  for (size_t at = 0; at + 7 <= cells.size(); at += 7) {
    const uint64_t child = joined(cells[at], cells[at + 1]);
    if (child != kRp1Address) continue;
    // Cells 3 and 4 skip the PCI space cell at offset 2 and take the 64-bit PCI address.
    pci_address = joined(cells[at + 3], cells[at + 4]);
    return true;
  }
  return false;
}

// The PCIe port's ranges: PCI address (3 cells), CPU address (2), size (2).
bool pci_to_cpu(uint64_t pci_address, uint64_t& cpu_address) {
  const std::vector<uint32_t> cells = cells_of(kPcieNode);
  for (size_t at = 0; at + 7 <= cells.size(); at += 7) {
    // In the device tree's PCI binding these two bits of the first cell are the space code; only
    // ranges in 32-bit memory space are taken.
    if ((cells[at] & 0x03000000) != kPciMemorySpace) continue;
    const uint64_t pci = joined(cells[at + 1], cells[at + 2]);
    const uint64_t size = joined(cells[at + 5], cells[at + 6]);
    // Subtracting before comparing with size avoids the overflow that pci + size could reach at
    // the top of the address space.
    if (pci_address < pci || pci_address - pci >= size) continue;
    cpu_address = joined(cells[at + 3], cells[at + 4]) + (pci_address - pci);
    return true;
  }
  return false;
}

}  // namespace

uint64_t window_address() {
  uint64_t pci = 0, cpu = 0;
  // A window not on a 4096-byte boundary could not be mapped by page, so it falls back as well.
  if (rp1_to_pci(pci) && pci_to_cpu(pci, cpu) && cpu % 4096 == 0) return cpu;
  LOG_Line(LOG_DEBUG,
           "rpi_mmap_init: no RP1 window in the device tree, using 0x" + Num2Hex(kPi5Window, 10));
  return kPi5Window;
}

uint64_t address_of(uint64_t offset) { return g_window.load() + offset; }

void remember_window(uint64_t address) { g_window.store(address); }

std::string pwm0_device_name() { return Lower(Num2Hex(address_of(kPwm0Offset), 10)) + ".pwm"; }

}  // namespace pinwork::gpio::rp1
