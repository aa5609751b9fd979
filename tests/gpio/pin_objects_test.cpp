// Pin objects: claims, switching through the resolved words, release on destruction and
// on move, on the BCM blocks and on RP1.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bus/interrupt_fixture.hpp"
#include "support/capture.hpp"

namespace pinwork {
namespace {

using irqtest::eventually;
using testing_support::capture;
using testing_support::log_texts;

// The GPIO every test claims. kPin + 1 serves as the neighbour and as a second free pin.
constexpr unsigned kPin = 17;

// An opened pin object kept alive by its holder, or the reason it was refused.
struct Opened {
  // The erased type lets all four pin kinds share one table. Resetting the pointer runs the pin's
  // destructor, which gives up its claim.
  std::shared_ptr<void> object;
  // Empty on success, otherwise the library's error text.
  std::string refusal;
};

// On failure the object is null and the refusal carries result.error(). On success the value is
// moved out of the Result into shared ownership.
template <class Pin>
Opened held(Result<Pin> result) {
  if (!result) return {nullptr, result.error()};
  return {std::make_shared<Pin>(std::move(*result)), ""};
}

struct Kind {
  const char* name;
  // The phrase other kinds' refusals use in "already claimed by ...".
  const char* owner;
  std::function<Opened(unsigned gpio)> open;
};

// EdgeWatch is opened with an empty routine and PwmPin at 100 Hz, so every kind can be opened with
// just a GPIO.
const Kind kKinds[] = {
    {"OutputPin", "an OutputPin", [](unsigned gpio) { return held(OutputPin::open(gpio)); }},
    {"InputPin", "an InputPin", [](unsigned gpio) { return held(InputPin::open(gpio)); }},
    {"EdgeWatch", "an EdgeWatch", [](unsigned gpio) { return held(EdgeWatch::open(gpio, {})); }},
    {"PwmPin", "a PwmPin", [](unsigned gpio) { return held(PwmPin::open(gpio, 100.0)); }},
};

// The parameter is the board name passed to sim::restart, so each test runs on pi2b, pi4b and pi5.
class PinObjects : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart(GetParam()));
    sim::clear_edges();
  }
};

TEST_P(PinObjects, ABadGpioIsRefusedWithTheLoggedLine) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    Opened opened;
    // 60 is outside every board's GPIOs. The returned refusal must equal the single logged line
    // word for word.
    auto output = capture([&] { opened = kind.open(60); });
    const std::string line = std::string(kind.name) + "::open: GPIO 60 is not a GPIO of this board";
    EXPECT_EQ(opened.object, nullptr);
    EXPECT_EQ(opened.refusal, line);
    EXPECT_EQ(log_texts(output.err), std::vector<std::string>{line});
  }
}

TEST_P(PinObjects, AClaimedGpioIsRefusedToEveryKindUntilItsOwnerIsGone) {
  for (const Kind& owner : kKinds) {
    SCOPED_TRACE(owner.name);
    Opened held_pin = owner.open(kPin);
    ASSERT_NE(held_pin.object, nullptr) << held_pin.refusal;
    // The same kind is refused as well: a claim is exclusive, not per kind.
    for (const Kind& other : kKinds) {
      Opened second;
      auto output = capture([&] { second = other.open(kPin); });
      const std::string line =
          std::string(other.name) + "::open: GPIO 17 is already claimed by " + owner.owner;
      EXPECT_EQ(second.refusal, line);
      EXPECT_EQ(log_texts(output.err), std::vector<std::string>{line});
    }
    // The temporary Opened is dropped at the end of this statement, so the neighbour is released
    // at once.
    EXPECT_EQ(owner.open(kPin + 1).refusal, "") << "another GPIO stays free";
    held_pin.object.reset();
    EXPECT_EQ(owner.open(kPin).refusal, "") << "free again once the owner is gone";
  }
}

TEST_P(PinObjects, APinTheLibraryAlreadyRunsAThreadForIsClaimed) {
  GPIO_struct_t pwm;
  // GPIO_Setup in PWMSW mode starts the library's software PWM thread on 17. The pin objects count
  // that thread as a claim until pwm_Stop.
  GPIO_SetStruct(pwm, PWMSW, 0, kPin, "pwm", 0);
  ASSERT_TRUE(GPIO_Setup(pwm));
  capture([] {
    EXPECT_EQ(held(OutputPin::open(kPin)).refusal,
              "OutputPin::open: GPIO 17 is already claimed by a software PWM thread");
  });
  pwm_Stop(pwm);
  EXPECT_EQ(held(OutputPin::open(kPin)).refusal, "");

  isr_t isr;
  // A return of 0 means the interrupt thread was started. That thread also claims 17 until
  // gpio_int_release.
  capture([&] { ASSERT_EQ(gpio_set_int(isr, kPin, nullptr, true, INPUT), 0); });
  capture([] {
    EXPECT_EQ(held(InputPin::open(kPin)).refusal,
              "InputPin::open: GPIO 17 is already claimed by an interrupt service thread");
  });
  capture([&] { gpio_int_release(isr); });
  EXPECT_EQ(held(InputPin::open(kPin)).refusal, "");
}

TEST_P(PinObjects, UnmappedRegistersRefuseTheRegisterPins) {
  // Only the two register-driven kinds are tried unmapped. rpi_mmap_init returning 0 maps the area
  // again for the final check.
  rpi_mmap_close();
  for (const char* name : {"OutputPin", "InputPin"}) {
    SCOPED_TRACE(name);
    Opened opened;
    auto output = capture([&] {
      opened = name == std::string("OutputPin") ? held(OutputPin::open(kPin))
                                                : held(InputPin::open(kPin));
    });
    const std::string line = std::string(name) + "::open: GPIO area not mapped, GPIO 17";
    EXPECT_EQ(opened.refusal, line);
    EXPECT_EQ(log_texts(output.err), std::vector<std::string>{line});
  }
  EXPECT_EQ(rpi_mmap_init(), 0);
  EXPECT_EQ(held(OutputPin::open(kPin)).refusal, "") << "a refusal leaves no claim behind";
}

TEST_P(PinObjects, OutputSwitchesThePinAndGoesBackToInputWhenDestroyed) {
  for (bool start : {false, true}) {
    SCOPED_TRACE(start ? "opened high" : "opened low");
    sim::clear_edges();
    {
      Result<OutputPin> pin = OutputPin::open(kPin, start);
      ASSERT_TRUE(pin) << pin.error();
      // Function code 1 while opened, and 0 after destruction: the pin goes back to input.
      EXPECT_EQ(sim::pin_function(kPin), 1u);
      EXPECT_EQ(sim::pin_level(kPin), start);
      // The level was latched before the pin drove: no edge on the way to it.
      EXPECT_EQ(sim::edges(kPin).size(), start ? 1u : 0u);
      // Alternating levels show that each set() takes effect and that level() reads back what was
      // set.
      for (bool level : {true, false, true}) {
        pin->set(level);
        EXPECT_EQ(sim::pin_level(kPin), level);
        EXPECT_EQ(pin->level(), level);
      }
      pin->off();
      EXPECT_FALSE(sim::pin_level(kPin));
      pin->on();
      EXPECT_TRUE(sim::pin_level(kPin));
      EXPECT_FALSE(sim::pin_level(kPin + 1)) << "a neighbour stays untouched";
    }
    EXPECT_EQ(sim::pin_function(kPin), 0u);
  }
}

TEST_P(PinObjects, InputReadsThePinAndDropsItsPullWhenDestroyed) {
  const std::pair<Pull, uint32_t> pulls[] = {{Pull::up, 2}, {Pull::down, 1}, {Pull::off, 0}};
  for (const auto& [pull, code] : pulls) {
    SCOPED_TRACE(code);
    {
      // Each pull gets its simulator code: up 2, down 1, off 0.
      Result<InputPin> pin = InputPin::open(kPin, pull);
      ASSERT_TRUE(pin) << pin.error();
      EXPECT_EQ(sim::pin_function(kPin), 0u);
      EXPECT_EQ(sim::pin_pull(kPin), code);
      // Outside drive overrides the pull, so level() follows set_input.
      for (bool level : {true, false}) {
        sim::set_input(kPin, level);
        EXPECT_EQ(pin->level(), level);
      }
      // The drive is released before the pin is destroyed, so the next round starts undriven.
      sim::release_input(kPin);
    }
    // The destructor drops the pull that the object itself set.
    EXPECT_EQ(sim::pin_pull(kPin), 0u);
  }
  sim::set_input(kPin, true);
  // The pull is set through the free function and InputPin is opened without a pull argument.
  // Destroying that object must leave the pull as it was.
  gpio_set_PULLUP(kPin, true);
  { Result<InputPin> as_is = InputPin::open(kPin); }
  EXPECT_EQ(sim::pin_pull(kPin), 2u) << "a pull it did not set stays";
}

TEST_P(PinObjects, AMovedFromObjectReleasesNothing) {
  Result<OutputPin> opened = OutputPin::open(kPin);
  ASSERT_TRUE(opened);
  OutputPin first = std::move(*opened);
  // The moved-from value reports GPIO -1, which marks it as owning nothing.
  EXPECT_EQ(opened->gpio(), -1);
  {
    OutputPin moved(std::move(first));
    EXPECT_EQ(first.gpio(), -1);
  }
  // `first` is still alive here. The release came from `moved`'s destructor, and `first` will
  // release nothing later.
  EXPECT_EQ(sim::pin_function(kPin), 0u) << "released once, by the last owner";
  EXPECT_EQ(held(OutputPin::open(kPin)).refusal, "");

  // Assigning hands back the pin owned so far and keeps the one taken over.
  Result<OutputPin> a = OutputPin::open(kPin);
  Result<OutputPin> b = OutputPin::open(kPin + 1);
  ASSERT_TRUE(a && b);
  *a = std::move(*b);
  // Move-assignment has put 17 back to input and taken over 18 as an output.
  EXPECT_EQ(sim::pin_function(kPin), 0u);
  EXPECT_EQ(sim::pin_function(kPin + 1), 1u);
  a->on();
  EXPECT_TRUE(sim::pin_level(kPin + 1));
  EXPECT_EQ(held(OutputPin::open(kPin)).refusal, "");

  Result<PwmPin> pwm = PwmPin::open(kPin, 1000.0, 10, 5);
  ASSERT_TRUE(pwm);
  // 1000 Hz, range 10, duty 5. After this move the moved-from temporary is destroyed without
  // stopping the thread, so `kept` keeps producing edges.
  PwmPin kept(std::move(*pwm));
  { PwmPin moved_from(std::move(*pwm)); }
  EXPECT_EQ(kept.gpio(), static_cast<int32_t>(kPin));
  EXPECT_TRUE(eventually([] { return sim::edges(kPin).size() >= 4; })) << "still running";
}

TEST_P(PinObjects, EdgeWatchCallsTheRoutineWithEachEdgeAndReleasesTheLine) {
  std::mutex mutex;
  std::vector<bool> kinds;
  // The routine runs on the watch's own thread, so both the append and the size read take the same
  // mutex.
  auto record = [&](const int_edge_t& edge) {
    std::lock_guard lock(mutex);
    kinds.push_back(edge.rising);
  };
  auto seen = [&] {
    std::lock_guard lock(mutex);
    return kinds.size();
  };
  // 17 starts low, so the first high drive is a rising edge.
  sim::set_input(kPin, false);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    {
      kinds.clear();
      int_options_t both;
      both.edge = INT_EDGE_BOTH;
      std::optional<Result<EdgeWatch>> opened;
      capture([&] { opened.emplace(EdgeWatch::open(kPin, record, both)); });
      ASSERT_TRUE(*opened) << opened->error();
      EdgeWatch& watch = **opened;
      EXPECT_EQ(watch.path(), INT_PATH_CHARDEV);
      // Odd n drives high and even n drives low, giving rise, fall, rise, fall. Each step waits
      // until the routine has seen n edges, so no two edges merge.
      for (size_t n = 1; n <= 4; ++n) {
        sim::set_input(kPin, n % 2 == 1);
        ASSERT_TRUE(eventually([&] { return seen() == n; })) << "edge " << n;
      }
      EXPECT_EQ(watch.edges(), 4u);
      EXPECT_EQ(watch.gpio(), static_cast<int32_t>(kPin));
      // Destroying the watch releases the line. That release is what lets the second round open 17
      // again.
      capture([&] { opened.reset(); });
      EXPECT_EQ(kinds, (std::vector<bool>{true, false, true, false}));
    }
    // The second round opens the same line again: the first released it.
  }
}

TEST_P(PinObjects, PwmRunsChangesAndEndsLowWhenDestroyed) {
  // 1000 Hz with range 100 and duty 50 toggles the pin, so six edges arrive soon.
  Result<PwmPin> pwm = PwmPin::open(kPin, 1000.0, 100, 50);
  ASSERT_TRUE(pwm) << pwm.error();
  EXPECT_TRUE(eventually([] { return sim::edges(kPin).size() >= 6; }));
  // A duty equal to the range wraps to 0, as pwm_LimitValue does, and holds the pin low.
  pwm->set_duty(100);  // wraps to 0: constant low
  EXPECT_EQ(pwm->duty(), 0u);
  EXPECT_TRUE(eventually([] { return !sim::pin_level(kPin); }));
  pwm->set_duty(40);
  // Changing the frequency keeps duty and range and restarts the output. Clearing the edge log
  // then shows that new edges keep coming.
  EXPECT_TRUE(pwm->set_frequency(2000.0));
  EXPECT_EQ(pwm->frequency(), 2000.0);
  EXPECT_EQ(pwm->duty(), 40u);
  EXPECT_EQ(pwm->range(), 100u);
  sim::clear_edges();
  EXPECT_TRUE(eventually([] { return sim::edges(kPin).size() >= 6; })) << "restarted";

  std::string refusal;
  auto output = capture([&] { EXPECT_FALSE(pwm->set_frequency(0)); });
  EXPECT_EQ(log_texts(output.err),
            std::vector<std::string>{"PwmPin::set_frequency: 0 Hz is outside 0 to 1000000 Hz"});

  // Assigning a Failure destroys the held PwmPin. That stops its thread and leaves 17 an output
  // driven low.
  pwm = Result<PwmPin>::Failure{"gone"};
  EXPECT_FALSE(sim::pin_level(kPin));
  EXPECT_EQ(sim::pin_function(kPin), 1u) << "left an output, low";
  const size_t edges_after_stop = sim::edges(kPin).size();
  // 20 ms with no new edge shows that the thread has really ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(sim::edges(kPin).size(), edges_after_stop) << "the thread has ended";
}

TEST_P(PinObjects, PwmRefusesFrequencyAndRangeWithoutPeriod) {
  // 0 Hz and 2e6 Hz fall outside the allowed 0 to 1000000 Hz. Ranges 0 and 1 leave no duty steps.
  // Each is refused with one logged line.
  const std::pair<std::function<Opened()>, const char*> cases[] = {
      {[] { return held(PwmPin::open(kPin, 0)); }, "PwmPin::open: 0 Hz is outside 0 to 1000000 Hz"},
      {[] { return held(PwmPin::open(kPin, 2e6)); },
       "PwmPin::open: 2e+06 Hz is outside 0 to 1000000 Hz"},
      {[] { return held(PwmPin::open(kPin, 50, 0)); }, "PwmPin::open: range 0 gives no duty steps"},
      {[] { return held(PwmPin::open(kPin, 50, 1)); }, "PwmPin::open: range 1 gives no duty steps"},
  };
  for (const auto& [open, line] : cases) {
    Opened opened;
    auto output = capture([&] { opened = open(); });
    EXPECT_EQ(opened.refusal, line);
    EXPECT_EQ(log_texts(output.err), std::vector<std::string>{line});
  }
  // None of the refused opens keeps 17 claimed.
  EXPECT_EQ(held(OutputPin::open(kPin)).refusal, "") << "no claim left behind";
}

INSTANTIATE_TEST_SUITE_P(Boards, PinObjects, ::testing::Values("pi2b", "pi4b", "pi5"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace pinwork
