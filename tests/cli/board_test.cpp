// Printouts about the board, on the simulated boards.
#include <gtest/gtest.h>

#include "cli.hpp"
#include "run_cli.hpp"
#include <pinwork/sim.hpp>

using namespace pinwork;

TEST(CliBoard, InfoPrintsTheBoardIdentity) {
  auto result = run_cli({"info"});
  EXPECT_EQ(result.status, cli::kOk);
  auto lines = lines_of(result.out);
  ASSERT_EQ(lines.size(), 6u) << result.out;
  EXPECT_EQ(lines[1], "rpi HW   : BCM2709");
  EXPECT_EQ(lines[3], "rpi rev  : rev3;1GB;PI2B;a01041;40");
}
