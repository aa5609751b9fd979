// Board identification from an arbitrary /proc/cpuinfo and device tree on a simulated
// board. The input is the cpuinfo text, then optionally, each after a line "@@@", the
// device tree's linux,revision, model, compatible, soc/ranges and #address-cells.
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <set>

#include "fuzz_check.hpp"

using namespace pinwork;

namespace {

constexpr const char* kTreeFiles[] = {"system/linux,revision", "model", "compatible", "soc/ranges",
                                      "#address-cells"};

sim::BoardFiles split_input(const std::string& input) {
  sim::BoardFiles files;
  const std::string marker = "\n@@@\n";
  size_t start = 0;
  for (int part = -1; part < static_cast<int>(std::size(kTreeFiles)); ++part) {
    const size_t end = input.find(marker, start);
    const std::string piece = input.substr(start, end == std::string::npos ? end : end - start);
    if (part < 0)
      files.cpuinfo = piece;
    else
      files.device_tree[kTreeFiles[part]] = piece;
    if (end == std::string::npos) break;
    start = end + marker.size();
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const sim::BoardFiles files = split_input(std::string(reinterpret_cast<const char*>(data), size));
  sim::restart(files);

  const std::string hardware = Upper(rpi_hw());
  const bool old_kernel_name = hardware == "BCM2708" || hardware == "BCM2709";
  const std::set<std::string> drivable = {"BCM2835", "BCM2836", "BCM2837", "BCM2711", "BCM2712"};
  FUZZ_CHECK(board_supported() == (old_kernel_name || drivable.count(rpi_soc()) == 1));
  if (files.device_tree.empty() && old_kernel_name)
    FUZZ_CHECK(peripheral_base_page() == (hardware == "BCM2709" ? 0x3F000 : 0x20000));
  FUZZ_CHECK(peripheral_base_page() > 0);
  FUZZ_CHECK(rpi_hdrrev() <= 2 && rpi_revnum() <= 15);
  FUZZ_CHECK(rpi_hdrpins() == 0 || rpi_hdrpins() == 26 || rpi_hdrpins() == 40);
  const std::set<int32_t> leds = {-1, 16, 29, 42, 47};
  FUZZ_CHECK(leds.count(rpi_status_led()) == 1);
  FUZZ_CHECK(rpi_i2c_bus(1) <= 1 && rpi_i2c_bus(0) == 1 - rpi_i2c_bus(1));
  // A known revision row always leaves the composed text with the pin count at its end.
  if (rpi_revnum() != 0) FUZZ_CHECK(rpi_rev().ends_with(";" + std::to_string(rpi_hdrpins())));
  return 0;
}
