// get and funcs on the simulated boards.
#include <gtest/gtest.h>

#include <pinwork/sim.hpp>

#include "cli.hpp"
#include "run_cli.hpp"

using namespace pinwork;

namespace {

class CliPinState : public testing::Test {
 protected:
  void TearDown() override { sim::restart("pi2b"); }
};

TEST_F(CliPinState, RememberedPullsAreMarkedWithAFootnote) {
  // BCM2835-family pulls cannot be read back, so get shows this remembered pull-up with an
  // asterisk and adds a footnote.
  ASSERT_EQ(run_cli({"pin", "4", "out", "high", "pull", "up"}).status, cli::kOk);
  // The selection mixes a plain number, a gpio-prefixed range and GPIO31, which has no header pin.
  // The columns are padded to line up.
  auto result = run_cli({"get", "4,gpio14-15,31"});
  EXPECT_EQ(result.status, cli::kOk) << result.err;
  EXPECT_EQ(result.out,
            "GPIO4  output pull=up*     level=hi header=7\n"
            "GPIO14 input  pull=unknown level=lo header=8\n"
            "GPIO15 input  pull=unknown level=lo header=10\n"
            "GPIO31 input  pull=unknown level=lo header=none\n"
            "* last set by pinwork; BCM2835/6/7 pulls cannot be read back\n");
  ASSERT_EQ(run_cli({"pin", "14", "alt", "0"}).status, cli::kOk);
  // An alternate function is followed by its name from the chip's table.
  EXPECT_EQ(run_cli({"get", "14"}).out, "GPIO14 alt0   pull=unknown level=lo header=8   TxD0\n");
  // With no selection, get lists all 54 GPIOs, and the pull remembered on GPIO4 adds the footnote
  // line.
  EXPECT_EQ(lines_of(run_cli({"get"}).out).size(), 54u + 1u);
}

TEST_F(CliPinState, ReadBackPullsNeedNoMark) {
  // The pi4b and pi5 read pulls back, so neither an asterisk nor a footnote appears.
  ASSERT_TRUE(sim::restart("pi4b"));
  EXPECT_EQ(run_cli({"get", "3,20"}).out,
            "GPIO3  input  pull=up      level=hi header=5\n"
            "GPIO20 input  pull=down    level=lo header=38\n");
  ASSERT_TRUE(sim::restart("pi5"));
  EXPECT_EQ(run_cli({"get", "17"}).out, "GPIO17 none   pull=down    level=lo header=11\n");
}

TEST_F(CliPinState, GetAsJson) {
  ASSERT_EQ(run_cli({"pin", "4", "pull", "down"}).status, cli::kOk);
  auto result = run_cli({"get", "4,31", "--json"});
  EXPECT_EQ(result.status, cli::kOk) << result.err;
  // pull_read_back is false for the remembered pull. The missing name and the missing header pin
  // both print as null.
  EXPECT_EQ(result.out,
            R"({"gpios":[{"gpio":4,"function":"input","name":null,"pull":"down",)"
            R"("pull_read_back":false,"level":0,"header":7},{"gpio":31,"function":"input",)"
            R"("name":null,"pull":"unknown","pull_read_back":false,"level":0,"header":null}]})"
            "\n");
}

TEST_F(CliPinState, FuncsListsEachChipsTable) {
  // The BCM table lists alt0 to alt5 with - for an empty slot, while the pi5 chip lists a0 to a8.
  EXPECT_EQ(run_cli({"funcs", "GPIO14"}).out,
            "GPIO14 alt0=TxD0 alt1=SD6 alt2=- alt3=- alt4=- alt5=TxD1\n");
  ASSERT_TRUE(sim::restart("pi5"));
  EXPECT_EQ(run_cli({"funcs", "14"}).out,
            "GPIO14 a0=PWM0_CHAN2 a1=DPI_D10 a2=CTS4 a3=SDA3 a4=TXD0 a5=SYS_RIO014 "
            "a6=PROC_RIO014 a7=PIO14 a8=SPI5_SIO0\n");
  // Calls with no GPIO, or with GPIO 54, are usage errors.
  expect_usage_error({"funcs"});
  expect_usage_error({"funcs", "54"});
}

TEST_F(CliPinState, PinActsOnAListLabellingEachRead) {
  auto result = run_cli({"pin", "4,6", "out", "high", "read"});
  // With more than one pin, each read is prefixed with its GPIO number, while a single pin reads
  // bare.
  EXPECT_EQ(result.out, "4: H\n6: H\n");
  EXPECT_TRUE(sim::pin_level(6));
  EXPECT_EQ(run_cli({"pin", "GPIO6", "read"}).out, "H\n");
  // A descending range is refused as a usage error.
  expect_usage_error({"pin", "21-18", "read"});
}

}  // namespace
