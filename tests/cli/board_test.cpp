// Printouts about the board, on the simulated boards.
#include <gtest/gtest.h>

#include <pinwork/sim.hpp>

#include "cli.hpp"
#include "run_cli.hpp"

using namespace pinwork;

TEST(CliBoard, PrintoutsOnTheSimulatedBoard) {
  auto readall = run_cli({"readall"});
  EXPECT_EQ(readall.status, cli::kOk);
  auto lines = lines_of(readall.out);
  // The listing is exactly 22 lines, starting with the header line that names the hardware,
  // revision and pin count.
  ASSERT_EQ(lines.size(), 22u) << readall.out;
  EXPECT_EQ(lines[0], "PIN Header (BCM2709 rev3;1GB;PI2B;a01041;40):");

  auto regs = run_cli({"regs"});
  EXPECT_EQ(regs.status, cli::kOk);
  for (const char* part : {"GPIOBase : 0003F200", "GPFSEL1  : ", "PWMBase  : 0003F20C",
                           "PWM0RNG  : ", "CLKBase  : 0003F101", "Reg[41]  : "})
    EXPECT_NE(regs.out.find(part), std::string::npos) << part;

  auto info = run_cli({"info"});
  EXPECT_EQ(info.status, cli::kOk);
  // rfind(..., 0) == 0 checks that the text starts with the given prefix.
  EXPECT_EQ(info.out.rfind("Board    : Raspberry Pi 2B\nProcessor: BCM2836\nMemory   : 1 GB\n"
                           "Base     : 0x3F000000\nrpi Snr  : ",
                           0),
            0u);
  // info repeats the first line of regs and the header line of readall.
  EXPECT_NE(info.out.find(regs.out.substr(0, regs.out.find('\n'))), std::string::npos);
  EXPECT_NE(info.out.find(lines[0]), std::string::npos);
  EXPECT_EQ(info.err + readall.err + regs.err, "");
}

TEST(CliBoard, InfoAndListingAsJson) {
  auto info = run_cli({"info", "--json"});
  EXPECT_EQ(info.status, cli::kOk);
  EXPECT_EQ(info.out,
            R"({"model":"Raspberry Pi 2B","processor":"BCM2836","memory_mb":1024,)"
            R"("peripheral_base":"0x3F000000","revision":"rev3;1GB;PI2B;a01041;40",)"
            R"("hardware":"BCM2709","serial":"00000000c3b2a1f0","header_pins":40,"status_led":47})"
            "\n");

  // GPIO17 is set high as an output and GPIO14 to alt 0 first, so the JSON listing shows both
  // states.
  ASSERT_EQ(run_cli({"pin", "17", "out", "high"}).status, cli::kOk);
  ASSERT_EQ(run_cli({"pin", "14", "alt", "0"}).status, cli::kOk);
  auto readall = run_cli({"readall", "--json"});
  EXPECT_EQ(readall.status, cli::kOk);
  ASSERT_EQ(readall.out.rfind(R"({"pins":[{"pin":1,"signal":"3.3V","gpio":null,)"
                              R"("direction":null,"level":null},{"pin":2,)",
                              0),
            0u)
      << readall.out;
  // Entries are keyed by header pin: GPIO17 sits on pin 11 and GPIO14 on pin 8, and pin 40's entry
  // closes the array.
  for (const char* entry :
       {R"({"pin":11,"signal":"GPIO17","gpio":17,"direction":"OUT","level":"H"})",
        R"({"pin":8,"signal":"TxD0","gpio":14,"direction":"A0","level":null})",
        R"({"pin":40,"signal":"GPIO21","gpio":21,"direction":"IN","level":"L"}]})"})
    EXPECT_NE(readall.out.find(entry), std::string::npos) << entry << "\n" << readall.out;
  EXPECT_EQ(info.err + readall.err, "");
}

// Each --sim run switches the simulated board, and info names the board, processor, memory and
// peripheral base.
TEST(CliBoard, InfoOnTodaysBoards) {
  const std::pair<const char*, const char*> boards[] = {
      {"pi4b",
       "Board    : Raspberry Pi 4 Model B Rev 1.4\nProcessor: BCM2711\nMemory   : 4 GB\n"
       "Base     : 0xFE000000\n"},
      {"zero2w",
       "Board    : Raspberry Pi Zero 2 W Rev 1.0\nProcessor: BCM2837\nMemory   : 512 MB\n"
       "Base     : 0x3F000000\n"},
      {"pi5",
       "Board    : Raspberry Pi 5 Model B Rev 1.0\nProcessor: BCM2712\nMemory   : 8 GB\n"
       "Base     : 0x107C000000\n"},
      {"pi500",
       "Board    : Raspberry Pi 500 Rev 1.0\nProcessor: BCM2712\nMemory   : 8 GB\n"
       "Base     : 0x107C000000\n"},
  };
  for (const auto& [name, head] : boards) {
    SCOPED_TRACE(name);
    auto info = run_cli({"--sim", name, "info"});
    EXPECT_EQ(info.status, cli::kOk);
    EXPECT_EQ(info.out.rfind(head, 0), 0u) << info.out;
    EXPECT_EQ(info.err, "");
  }
  // The last --sim run leaves pi500 simulated, so pi2b is restored for the tests that follow.
  sim::restart("pi2b");
}

TEST(CliBoard, ListingShowsWhatThePinActionsDid) {
  ASSERT_EQ(run_cli({"pin", "17", "out", "high"}).status, cli::kOk);
  auto lines = lines_of(run_cli({"readall"}).out);
  ASSERT_GT(lines.size(), 7u);
  // Row 7 shows GPIO17 with its direction, level and header pin 11.
  EXPECT_EQ(lines[7].substr(0, 18), "GPIO17    OUT H 11");
  // GPIO17 is put back to a low input.
  run_cli({"pin", "17", "low", "in"});
}
