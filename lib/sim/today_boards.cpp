#include "sim/today_boards.hpp"

#include <cstdint>
#include <string>

namespace pinwork::sim {

namespace {

// One processor block of a 64-bit kernel's cpuinfo: no model name, no Hardware line.
std::string arm64_cores(const std::string& bogomips, const std::string& part) {
  std::string text;
  for (int core = 0; core < 4; ++core) {
    text += "processor\t: " + std::to_string(core) + "\nBogoMIPS\t: " + bogomips +
            "\nFeatures\t: fp asimd evtstrm crc32 cpuid\nCPU implementer\t: 0x41\n"
            "CPU architecture: 8\nCPU variant\t: 0x0\nCPU part\t: " +
            part + "\nCPU revision\t: 4\n\n";
  }
  return text;
}

// A 32-bit kernel on a Cortex-A7 or A53: every model names itself ARMv7.
std::string armv7_cores(const std::string& bogomips, const std::string& part) {
  std::string text;
  for (int core = 0; core < 4; ++core) {
    text += "processor\t: " + std::to_string(core) +
            "\nmodel name\t: ARMv7 Processor rev 4 (v7l)\nBogoMIPS\t: " + bogomips +
            "\nFeatures\t: half thumb fastmult vfp edsp neon vfpv3 tls vfpv4 idiva idivt vfpd32 "
            "lpae evtstrm \nCPU implementer\t: 0x41\nCPU architecture: 7\nCPU variant\t: 0x0\n"
            "CPU part\t: " +
            part + "\nCPU revision\t: 4\n\n";
  }
  return text;
}

// The lines Raspberry Pi's own kernels add at the end.
std::string board_lines(const std::string& revision, const std::string& serial,
                        const std::string& model) {
  return "Revision\t: " + revision + "\nSerial\t\t: " + serial + "\nModel\t\t: " + model + "\n";
}

std::string cells(std::initializer_list<uint32_t> values) {
  std::string bytes;
  for (uint32_t value : values)
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift & 0xFF);
  return bytes;
}

std::string strings(std::initializer_list<const char*> values) {
  std::string bytes;
  for (const char* value : values) bytes += std::string(value) + '\0';
  return bytes;
}

// Device tree of a BCM2836/7 board: one address cell on both sides of the soc node, the
// peripherals at 0x3F000000 and the ARM-local block at 0x40000000; the memory node holds
// the processor's share (the graphics processor keeps the top 64 MB).
std::map<std::string, std::string> bcm283x_tree(const char* model, const char* compatible,
                                                const char* soc, uint32_t revision,
                                                uint32_t memory_mb) {
  std::map<std::string, std::string> tree = {
      {"model", strings({model})},
      {"compatible", strings({compatible, soc})},
      {"memory@0/reg", cells({0, (memory_mb - 64) << 20})},
      {"#address-cells", cells({1})},
      {"soc/#address-cells", cells({1})},
      {"soc/#size-cells", cells({1})},
      {"soc/ranges",
       cells({0x7E000000, 0x3F000000, 0x01000000, 0x40000000, 0x40000000, 0x00001000})},
  };
  if (revision != 0) tree["system/linux,revision"] = cells({revision});
  return tree;
}

BoardFiles files(std::string cpuinfo, const char* max_freq, std::map<std::string, std::string> tree,
                 uint32_t peripheral_page, int32_t gpiochip_base) {
  BoardFiles board;
  board.cpuinfo = std::move(cpuinfo);
  board.min_freq = "600000";
  board.cur_freq = "600000";
  board.max_freq = max_freq;
  board.device_tree = std::move(tree);
  board.peripheral_page = peripheral_page;
  board.gpiochip_base = gpiochip_base;
  return board;
}

// Debian's 64-bit kernel on a Pi 3 B: cpuinfo names no board at all; the firmware put
// the revision code into the device tree. Its 6.1 numbers the chips down from 511.
BoardFiles pi3b() {
  BoardFiles board = files(arm64_cores("38.40", "0xd03"), "1200000",
                           bcm283x_tree("Raspberry Pi 3 Model B Rev 1.2", "raspberrypi,3-model-b",
                                        "brcm,bcm2837", 0xA02082, 1024),
                           0x3F000, 458);
  board.expander_base = 450;
  return board;
}

// Raspberry Pi OS's 32-bit 6.1 kernel: Hardware names BCM2835 on every model.
BoardFiles pi3bplus() {
  BoardFiles board =
      files(armv7_cores("38.40", "0xd03") + "Hardware\t: BCM2835\n" +
                board_lines("a020d3", "00000000e1d2c3b4", "Raspberry Pi 3 Model B Plus Rev 1.3"),
            "1400000",
            bcm283x_tree("Raspberry Pi 3 Model B Plus Rev 1.3", "raspberrypi,3-model-b-plus",
                         "brcm,bcm2837", 0xA020D3, 1024),
            0x3F000, 0);
  board.expander_base = 504;
  return board;
}

// Raspberry Pi OS's 64-bit kernel from 6.6 on: chips numbered from 512; BCM2711's soc
// node has two address cells on the parent side.
BoardFiles pi4b() {
  BoardFiles board = files(
      arm64_cores("108.00", "0xd08") +
          board_lines("c03114", "10000000a4b3c2d1", "Raspberry Pi 4 Model B Rev 1.4"),
      "1800000",
      {
          {"model", strings({"Raspberry Pi 4 Model B Rev 1.4"})},
          {"compatible", strings({"raspberrypi,4-model-b", "brcm,bcm2711"})},
          {"#address-cells", cells({2})},
          {"soc/#address-cells", cells({1})},
          {"soc/#size-cells", cells({1})},
          {"soc/ranges", cells({0x7E000000, 0x0, 0xFE000000, 0x01800000, 0x7C000000, 0x0,
                                0xFC000000, 0x02000000, 0x40000000, 0x0, 0xFF800000, 0x00800000})},
          {"system/linux,revision", cells({0xC03114})},
      },
      0xFE000, 512);
  board.bcm2711 = true;
  board.gpiochip_label = "pinctrl-bcm2711";
  board.expander_base = 566;
  return board;
}

BoardFiles zero2w() {
  return files(arm64_cores("38.40", "0xd03") +
                   board_lines("902120", "00000000b5c4d3e2", "Raspberry Pi Zero 2 W Rev 1.0"),
               "1000000",
               bcm283x_tree("Raspberry Pi Zero 2 W Rev 1.0", "raspberrypi,model-zero-2-w",
                            "brcm,bcm2837", 0x902120, 512),
               0x3F000, 512);
}

BoardFiles pi2b_current() {
  return files(armv7_cores("38.40", "0xc07") + "Hardware\t: BCM2835\n" +
                   board_lines("a01041", "00000000c3b2a1f0", "Raspberry Pi 2 Model B Rev 1.1"),
               "900000",
               bcm283x_tree("Raspberry Pi 2 Model B Rev 1.1", "raspberrypi,2-model-b",
                            "brcm,bcm2836", 0xA01041, 1024),
               0x3F000, 512);
}

// The Pi 5 family: the header's GPIO sits in the RP1 I/O chip behind PCIe, at a 40-bit
// address; its device tree translates RP1 addresses to PCI and PCI to the CPU's.
BoardFiles rp1_board(const std::string& revision, const char* model, const char* compatible) {
  const uint32_t code = static_cast<uint32_t>(std::stoul(revision, nullptr, 16));
  BoardFiles board = files(
      arm64_cores("108.00", "0xd0b") + board_lines(revision, "2e1f0a9b8c7d6e5f", model), "2400000",
      {
          {"model", strings({model})},
          {"compatible", strings({compatible, "brcm,bcm2712"})},
          {"#address-cells", cells({2})},
          {"soc/#address-cells", cells({1})},
          {"soc/#size-cells", cells({1})},
          {"soc/ranges", cells({0x7C000000, 0x10, 0x7C000000, 0x04000000})},
          {"axi/pcie@120000/rp1/ranges",
           cells({0xc0, 0x40000000, 0x02000000, 0x0, 0x0, 0x0, 0x400000})},
          {"axi/pcie@120000/ranges", cells({0x02000000, 0x0, 0x0, 0x1f, 0x0, 0x0, 0xfffffffc})},
          {"system/linux,revision", cells({code})},
      },
      0, 571);
  board.gpiochip_label = "pinctrl-rp1";
  board.rp1 = true;
  return board;
}

BoardFiles pi5() {
  return rp1_board("d04170", "Raspberry Pi 5 Model B Rev 1.0", "raspberrypi,5-model-b");
}

// A 6.1 kernel: the SoC's own GPIO blocks register first, so the I/O chip is gpiochip4, and
// sysfs numbers from 399. The sheet names the blocks' driver but not their labels or
// sizes: the labels here are the driver's name, the line counts ours.
BoardFiles pi5_early() {
  BoardFiles board = rp1_board("c04170", "Raspberry Pi 5 Model B Rev 1.0", "raspberrypi,5-model-b");
  board.gpiochip_base = 399;
  board.earlier_gpiochips = {
      {"gpio-brcmstb", 32}, {"gpio-brcmstb", 4}, {"gpio-brcmstb", 17}, {"gpio-brcmstb", 6}};
  return board;
}

BoardFiles cm5() {
  return rp1_board("d04180", "Raspberry Pi Compute Module 5 Rev 1.0",
                   "raspberrypi,5-compute-module");
}

BoardFiles pi500() { return rp1_board("d04190", "Raspberry Pi 500 Rev 1.0", "raspberrypi,500"); }

}  // namespace

void add_today_boards(std::map<std::string, BoardFiles>& boards) {
  boards.emplace("pi3b", pi3b());
  boards.emplace("pi3bplus", pi3bplus());
  boards.emplace("pi4b", pi4b());
  boards.emplace("zero2w", zero2w());
  boards.emplace("pi2b-current", pi2b_current());
  boards.emplace("pi5", pi5());
  boards.emplace("pi5-early", pi5_early());
  boards.emplace("cm5", cm5());
  boards.emplace("pi500", pi500());
}

}  // namespace pinwork::sim
