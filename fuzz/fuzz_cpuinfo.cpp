// Board identification from an arbitrary /proc/cpuinfo on a simulated board.
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "fuzz_check.hpp"

using namespace pinwork;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::BoardFiles files;
  files.cpuinfo.assign(reinterpret_cast<const char*>(data), size);
  sim::restart(files);

  const std::string soc = Upper(rpi_hw());
  FUZZ_CHECK(board_supported() == (soc == "BCM2708" || soc == "BCM2709"));
  FUZZ_CHECK(peripheral_base_page() == (soc == "BCM2709" ? 0x3F000 : 0x20000));
  FUZZ_CHECK(rpi_hdrrev() <= 2 && rpi_revnum() <= 3);
  FUZZ_CHECK(rpi_hdrpins() == 0 || rpi_hdrpins() == 26 || rpi_hdrpins() == 40);
  FUZZ_CHECK(rpi_i2c_bus(1) <= 1 && rpi_i2c_bus(0) == 1 - rpi_i2c_bus(1));
  // A known revision row always leaves the composed text with the pin count at its end.
  if (rpi_revnum() != 0) FUZZ_CHECK(rpi_rev().ends_with(";" + std::to_string(rpi_hdrpins())));
  return 0;
}
