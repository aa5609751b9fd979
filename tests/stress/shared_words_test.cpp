#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>
#include <thread>

namespace pinwork {
namespace {

using Clock = std::chrono::steady_clock;

// GPIO 20 and 21 share their GPFSEL, GPREN, GPPUDCLK and BCM2711 pull words.
constexpr int32_t kPins[] = {20, 21};

// One setting a thread flips on its own pin between two states.
struct Setting {
  const char* what;
  void (*set)(int32_t gpio, bool state);
  bool (*holds)(int32_t gpio, bool state);
};

const Setting kFunction = {
    "function", [](int32_t gpio, bool state) { gpio_set_PINMODE(gpio, state ? OUTPUT : ALT0); },
    [](int32_t gpio, bool state) { return gpio_get_FSEL(gpio) == (state ? OUTPUT : ALT0); }};
const Setting kRisingEdge = {
    "rising edge", [](int32_t gpio, bool state) { gpio_set_edge_rising(gpio, state); },
    [](int32_t gpio, bool state) { return ((gpio_reg_read(19) >> gpio & 1) != 0) == state; }};
const Setting kPull = {"pull",
                       [](int32_t gpio, bool state) { gpio_set_PULLUPORDOWN(gpio, true, state); },
                       [](int32_t gpio, bool state) {
                         return sim::pin_pull(static_cast<unsigned>(gpio)) == (state ? 2u : 1u);
                       }};

// PINWORK_SOAK_SECONDS runs every case for that long instead of its rounds.
double soak_seconds() {
  const char* text = std::getenv("PINWORK_SOAK_SECONDS");
  return text ? std::atof(text) : 0;
}

// Flips the setting on both pins from two threads; each thread checks before and after
// every call that its own pin holds what it last set, since no one else touches it.
int lost_updates(const Setting& setting, int rounds) {
  const double soak = soak_seconds();
  const auto end = Clock::now() + std::chrono::duration<double>(soak);
  std::atomic<int> lost{0};
  std::atomic<int> ready{0};
  auto flip = [&](int32_t gpio) {
    bool state = false;
    setting.set(gpio, state);
    // Both threads start flipping together, so that their calls overlap from the first.
    ++ready;
    while (ready < 2) std::this_thread::yield();
    for (int round = 0; soak > 0 ? Clock::now() < end : round < rounds; ++round) {
      if (!setting.holds(gpio, state)) ++lost;
      state = !state;
      setting.set(gpio, state);
      if (!setting.holds(gpio, state)) ++lost;
    }
  };
  std::thread first(flip, kPins[0]);
  std::thread second(flip, kPins[1]);
  first.join();
  second.join();
  return lost;
}

struct Case {
  const char* board;
  const Setting& setting;
  int rounds;  // per thread: lost updates every time while the words were not serialised
};

TEST(SharedRegisterWords, TwoThreadsOnOneWordLoseNothing) {
  // The GPPUD sequence waits between its steps, so few rounds overlap for long.
  const Case cases[] = {
      {"pi2b", kFunction, 500000}, {"pi2b", kRisingEdge, 1000000}, {"pi2b", kPull, 100},
      {"pi3b", kFunction, 500000}, {"pi3b", kRisingEdge, 1000000}, {"pi3b", kPull, 100},
      {"pi4b", kFunction, 500000}, {"pi4b", kRisingEdge, 1000000}, {"pi4b", kPull, 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.board) + ", " + c.setting.what);
    ASSERT_TRUE(sim::restart(c.board));
    EXPECT_EQ(lost_updates(c.setting, c.rounds), 0);
  }
  sim::restart("pi2b");
}

}  // namespace
}  // namespace pinwork
