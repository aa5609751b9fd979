#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "sim/gpio_block.hpp"
#include "sim/rp1_block.hpp"

namespace pinwork {
namespace {

struct Chip {
  const char* name;
  std::function<std::unique_ptr<sim::GpioPins>()> make;
};

const Chip kChips[] = {
    {"bcm2835", [] { return std::make_unique<sim::GpioBlock>(false); }},
    {"bcm2711", [] { return std::make_unique<sim::GpioBlock>(true); }},
    {"rp1", [] { return std::make_unique<sim::Rp1Block>(); }},
};

class ChipListeners : public testing::TestWithParam<Chip> {};

// Threads drive pins of one chip at once, each its own pin. The listener asks the chip
// for the level it is told of, which a listener called with the chip's lock held could
// not; and since a change returns only after it was heard, the pin cannot have moved on
// in between, and each thread finds every change it made heard when its call returns.
TEST_P(ChipListeners, HearEveryChangeInOrderAndMayAskTheChip) {
  constexpr unsigned kFirstPin = 20, kThreads = 4, kChanges = 300;
  const std::unique_ptr<sim::GpioPins> chip = GetParam().make();
  std::array<std::atomic<unsigned>, kThreads> heard{};
  std::array<std::atomic<unsigned>, kThreads> out_of_order{};
  std::array<std::atomic<unsigned>, kThreads> level_moved_on{};
  std::array<bool, kThreads> last_level{};
  for (unsigned t = 0; t < kThreads; ++t) {
    chip->make_input(kFirstPin + t);
    last_level[t] = chip->level(kFirstPin + t);
  }
  chip->add_listener([&](const sim::Edge& edge) {
    const unsigned t = edge.gpio - kFirstPin;
    if (t >= kThreads) return;
    if (edge.level == last_level[t]) ++out_of_order[t];
    last_level[t] = edge.level;
    if (chip->level(edge.gpio) != edge.level) ++level_moved_on[t];
    ++heard[t];
  });

  std::array<unsigned, kThreads> unheard_on_return{};
  std::vector<std::thread> drivers;
  for (unsigned t = 0; t < kThreads; ++t)
    drivers.emplace_back([&, t] {
      bool level = chip->level(kFirstPin + t);
      for (unsigned n = 1; n <= kChanges; ++n) {
        level = !level;
        chip->set_input(kFirstPin + t, level);
        if (heard[t].load() != n) ++unheard_on_return[t];
      }
    });
  for (std::thread& driver : drivers) driver.join();

  for (unsigned t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(heard[t].load(), kChanges);
    EXPECT_EQ(out_of_order[t].load(), 0u);
    EXPECT_EQ(level_moved_on[t].load(), 0u);
    EXPECT_EQ(unheard_on_return[t], 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Chips, ChipListeners, testing::ValuesIn(kChips),
                         [](const testing::TestParamInfo<Chip>& info) { return info.param.name; });

}  // namespace
}  // namespace pinwork
