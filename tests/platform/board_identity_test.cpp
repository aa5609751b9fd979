/*
 * Restarts the simulated board as a Pi 2, then checks the revision row and peripheral page the
 * library reports for it.
 */
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

namespace pinwork {
namespace {

TEST(BoardIdentity, Pi2RowFromNamedBoard) {
  // Every later check reads the board this restart sets up, so the test stops here if it fails.
  ASSERT_TRUE(sim::restart("pi2b"));
  EXPECT_TRUE(board_supported());
  EXPECT_EQ(rpi_rev(), "rev3;1GB;PI2B;a01041;40");
  EXPECT_EQ(peripheral_base_page(), 0x3F000);
}

}  // namespace
}  // namespace pinwork
