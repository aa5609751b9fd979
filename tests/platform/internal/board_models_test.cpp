#include <gtest/gtest.h>

#include <memory>
#include <pinwork/sim.hpp>

#include "sim/board.hpp"

namespace pinwork {
namespace {

struct Counter {
  int value = 0;
};
struct Other {
  double value = 0;
};

// A model is found under its key only as the type it was added with: a wrong type asked
// for finds nothing instead of reinterpreting another model's memory.
TEST(BoardModels, FoundUnderTheirKeyAndTypeOnly) {
  ASSERT_TRUE(sim::restart("pi2b"));
  sim::Board* board = sim::current();
  ASSERT_NE(board, nullptr);
  board->add_model("counter", std::make_shared<Counter>(Counter{7}));
  ASSERT_NE(board->model<Counter>("counter"), nullptr);
  EXPECT_EQ(board->model<Counter>("counter")->value, 7);
  EXPECT_EQ(board->model<Other>("counter"), nullptr);
  EXPECT_EQ(board->model<Counter>("nothing"), nullptr);

  board->add_model("counter", std::make_shared<Other>(Other{2.5}));
  EXPECT_EQ(board->model<Counter>("counter"), nullptr);
  ASSERT_NE(board->model<Other>("counter"), nullptr);
  EXPECT_EQ(board->model<Other>("counter")->value, 2.5);
}

}  // namespace
}  // namespace pinwork
