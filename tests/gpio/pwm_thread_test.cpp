/*
 * Tests the software PWM threads on a simulated board. Each test fills a descriptor and calls
 * GPIO_Setup, which starts a thread that toggles the pin. The test then watches the simulator's
 * recorded edges and the thread's "Start of" and "END of" lines on stdout. The thread is ended
 * through its stop flag, a re-filling call, or a restart of the library. The servo tests check the
 * mapping from angle to value and high time, and the refusal of pins that cannot be set up.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <thread>
#include <utility>
#include <vector>

#include "support/capture.hpp"
#include "support/captured_stdout.hpp"
#include "support/monotonic_clock.hpp"

namespace pinwork {
namespace {

using testing_support::capture;
using testing_support::CapturedStdout;
using testing_support::log_texts;
using testing_support::monotonic_ns;

// Whether gpio comes to have at least count recorded edges.
bool wait_for_edges(unsigned gpio, size_t count) {
  // Counts edges rather than timing them, so a slow scheduler only delays the answer and does not
  // change it.
  return testing_support::eventually([&] { return sim::edges(gpio).size() >= count; });
}

// A software PWM descriptor at 1 kHz: period 1000 us.
void fast_pwm(GPIO_struct_t& s, int32_t gpio, const std::string& name, uint32_t value) {
  GPIO_SetStruct(s, PWMSW, 1, gpio, name, 0);
  // The range of 100 makes values 0 to 99 span the period, so 99 is the full 1000 us, as
  // FullAndZeroDutyHoldTheLevel checks.
  pwm_SetStruct(s, 0, 1000.0, 100, value);
}

class SoftwarePwm : public ::testing::Test {
 protected:
  void SetUp() override {
    // The restart ends any thread an earlier test left running, as LibraryExitJoinsRunningThreads
    // shows, so every test starts from a fresh board.
    ASSERT_TRUE(sim::restart("pi2b"));
    // Edge counts and indexes below assume that only this test's edges are recorded.
    sim::clear_edges();
  }
};

TEST_F(SoftwarePwm, RunsUntilItsStopFlagAndEndsLow) {
  CapturedStdout out;
  GPIO_struct_t s;
  fast_pwm(s, 22, "fast", 50);
  ASSERT_TRUE(GPIO_Setup(s));
  EXPECT_EQ(s.Port_Dir, OUTPUT);
  // GPIO_Setup turns the PWMSW descriptor into a plain output: function code 1 in the pin's
  // function select field.
  EXPECT_EQ(sim::pin_function(22), 1u);
  ASSERT_TRUE(out.wait_for("pwm_SW_Thread: Start of fast\n"));
  ASSERT_TRUE(wait_for_edges(22, 10));
  const auto running = sim::edges(22);
  // The pin starts low, so the edges alternate starting with a rise: even indexes are high and odd
  // indexes are low.
  for (size_t i = 0; i < running.size(); ++i) EXPECT_EQ(running[i].level, i % 2 == 0) << i;

  // Timed after the store: edges the thread made while this thread was held up between a
  // clock reading and the store would otherwise count as made after the stop.
  std::atomic_ref<bool>(s.pwm_stop).store(true);
  const int64_t stop_time = monotonic_ns();
  ASSERT_TRUE(out.wait_for("pwm_SW_Thread: END of fast\n"));
  size_t after_stop = 0;
  // Each bool adds 0 or 1, so this counts the edges stamped after the stop flag was stored.
  for (const auto& edge : sim::edges(22)) after_stop += edge.time_ns > stop_time;
  // At most a high edge the thread had decided on before it saw the flag, and the closing
  // low edge.
  EXPECT_LE(after_stop, 2u) << "ends within the period it was in";
  EXPECT_FALSE(sim::pin_level(22));
  EXPECT_FALSE(sim::edges(22).back().level);
}

// pwm_Stop and every call that re-fills a descriptor end its thread before they return:
// the pin is low for good and the descriptor can be freed right after (under
// AddressSanitizer a thread still reading it is caught).
TEST_F(SoftwarePwm, StoppingCallsReturnOnceTheThreadHasEnded) {
  // Each call takes the descriptor away from a running thread. GPIO_SetStruct re-fills it as a
  // plain output on another pin.
  const std::vector<std::pair<const char*, void (*)(GPIO_struct_t&)>> refills{
      {"pwm_Stop", [](GPIO_struct_t& s) { pwm_Stop(s); }},
      {"pwm_SetStruct", [](GPIO_struct_t& s) { pwm_SetStruct(s, 0, 1000.0, 100, 10); }},
      {"pwm_DefaultStruct", [](GPIO_struct_t& s) { pwm_DefaultStruct(s); }},
      {"GPIO_SetStruct", [](GPIO_struct_t& s) { GPIO_SetStruct(s, OUTPUT, 1, 23, "", 0); }}};
  CapturedStdout out;
  for (const auto& [name, refill] : refills) {
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE(testing::Message() << name << " round " << round);
      // Allocated on the heap so that reset() frees it right after the call returns, while any
      // late read by the thread would still touch freed memory.
      auto s = std::make_unique<GPIO_struct_t>();
      // Name and round make each description unique, so the END line found below belongs to this
      // run only.
      const std::string description = std::string(name).substr(0, 10) + Num2Str(round);
      fast_pwm(*s, 22, description, 50);
      // Cleared here so that back() below is the edge this round's thread ended with.
      sim::clear_edges();
      ASSERT_TRUE(GPIO_Setup(*s));
      ASSERT_TRUE(wait_for_edges(22, 2));
      refill(*s);
      s.reset();
      const auto stopped = sim::edges(22);
      EXPECT_FALSE(stopped.back().level);
      // Searched at once, without wait_for: the END line must already be out when the call
      // returns.
      EXPECT_NE(out.text().find("pwm_SW_Thread: END of " + description + "\n"), std::string::npos);
      std::this_thread::sleep_for(std::chrono::milliseconds(3));  // three periods
      // No edges after three more periods shows that the thread is gone and is not merely between
      // edges.
      EXPECT_EQ(sim::edges(22).size(), stopped.size());
    }
  }
}

TEST_F(SoftwarePwm, HardwareModeOnAPinWithoutAChannelRunsInSoftware) {
  // Words 0 to 9 are the whole PWM area and 40 to 41 the highest clock words; a run in hardware
  // would have to write some of them.
  auto pwm_and_clock_words = [] {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i <= 9; ++i) words.push_back(sim::register_word(sim::Area::pwm, i));
    words.push_back(sim::register_word(sim::Area::clock, 40));
    words.push_back(sim::register_word(sim::Area::clock, 41));
    return words;
  };
  CapturedStdout out;
  GPIO_struct_t s;
  GPIO_SetStruct(s, PWMHW, 1, 17, "seventeen", 0);
  // GPIO17 has no hardware PWM channel, so GPIO_SetStruct already downgrades the mode to software.
  ASSERT_EQ(s.Port_Dir, PWMSW);
  pwm_Write(s, 500);  // 10 ms high in each 20 ms period
  const auto before = pwm_and_clock_words();
  ASSERT_TRUE(GPIO_Setup(s));
  EXPECT_EQ(s.Port_Dir, OUTPUT);
  EXPECT_EQ(sim::pin_function(17), 1u);
  ASSERT_TRUE(out.wait_for("pwm_SW_Thread: Start of seventeen\n"));
  ASSERT_TRUE(wait_for_edges(17, 2));
  pwm_DefaultStruct(s);
  ASSERT_TRUE(out.wait_for("pwm_SW_Thread: END of seventeen\n"));
  EXPECT_FALSE(sim::pin_level(17));
  EXPECT_EQ(pwm_and_clock_words(), before) << "the PWM block and its clock stay untouched";
}

TEST_F(SoftwarePwm, RefilledDescriptorStopsItsThreadAndCanStartAgain) {
  CapturedStdout out;
  GPIO_struct_t s;
  fast_pwm(s, 22, "first", 50);
  ASSERT_TRUE(GPIO_Setup(s));
  ASSERT_TRUE(wait_for_edges(22, 4));
  // Re-filling as an output on pin 23 ends the thread on pin 22 and leaves 22 low.
  GPIO_SetStruct(s, OUTPUT, 1, 23, "plain", 0);
  ASSERT_TRUE(out.wait_for("pwm_SW_Thread: END of first\n"));
  EXPECT_FALSE(sim::pin_level(22));
  // The same descriptor, now an output, sets up and switches like any other.
  ASSERT_TRUE(GPIO_Setup(s));
  GPIO_Switch(s, true);
  EXPECT_TRUE(sim::pin_level(23));

  // Set up twice in a row: the first thread is ended before the second starts.
  fast_pwm(s, 24, "second", 30);
  // "second" is still running when the descriptor is re-filled as "third".
  ASSERT_TRUE(GPIO_Setup(s));
  fast_pwm(s, 24, "third", 70);
  ASSERT_TRUE(GPIO_Setup(s));
  ASSERT_TRUE(out.wait_for("pwm_SW_Thread: Start of third\n"));
  const std::string text = out.text();
  // The first END line comes before the first start of the next thread, so the two never drive pin
  // 24 together.
  EXPECT_LT(text.find("END of second"), text.find("Start of third"));
  ASSERT_TRUE(wait_for_edges(24, 6));
  pwm_DefaultStruct(s);
  ASSERT_TRUE(out.wait_for("pwm_SW_Thread: END of third\n"));
}

TEST_F(SoftwarePwm, LibraryExitJoinsRunningThreads) {
  CapturedStdout out;
  GPIO_struct_t a, b;
  fast_pwm(a, 22, "a", 50);
  fast_pwm(b, 23, "b", 10);
  ASSERT_TRUE(GPIO_Setup(a));
  ASSERT_TRUE(GPIO_Setup(b));
  // Both threads are toggling by now, since b started after a.
  ASSERT_TRUE(wait_for_edges(23, 2));
  sim::restart("pi2b");
  // Read without waiting: restart returns only after both END lines have been printed.
  const std::string text = out.text();
  EXPECT_NE(text.find("pwm_SW_Thread: END of a\n"), std::string::npos);
  EXPECT_NE(text.find("pwm_SW_Thread: END of b\n"), std::string::npos);
}

TEST_F(SoftwarePwm, FullAndZeroDutyHoldTheLevel) {
  CapturedStdout out;
  GPIO_struct_t high, low;
  fast_pwm(high, 22, "high", 150);  // a value above the range: high time over the period
  fast_pwm(low, 23, "low", 0);
  // Value 150 exceeds the range, so the computed high time exceeds the 1000 us period.
  ASSERT_GT(high.PWM.pwm_dutycycle_us, high.PWM.pwm_period_us);
  ASSERT_TRUE(GPIO_Setup(high));
  ASSERT_TRUE(GPIO_Setup(low));
  // The one edge is the rise to high; the low pin starts low and never moves.
  ASSERT_TRUE(wait_for_edges(22, 1));
  // Twenty periods pass; neither pin may change.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(sim::edges(22).size(), 1u);
  EXPECT_TRUE(sim::pin_level(22));
  EXPECT_TRUE(sim::edges(23).empty());
  pwm_Write(high, 99);  // the range's last value is the full period
  EXPECT_EQ(high.PWM.pwm_dutycycle_us, 1000u);
  // Value 0 re-fills both descriptors, which ends their threads.
  pwm_SetStruct(high, 0, 1000.0, 100, 0);
  pwm_SetStruct(low, 0, 1000.0, 100, 0);
  ASSERT_TRUE(out.wait_for("pwm_SW_Thread: END of high\n"));
  ASSERT_TRUE(out.wait_for("pwm_SW_Thread: END of low\n"));
  EXPECT_FALSE(sim::pin_level(22));
}

TEST_F(SoftwarePwm, DirectCallWithoutUsableDescriptor) {
  // With no descriptor there is no name to print, so stdout stays empty.
  auto none = capture([] { EXPECT_EQ(pwm_SW_Thread(nullptr), 0); });
  EXPECT_EQ(
      log_texts(none.err),
      std::vector<std::string>{"pwm_SW_Thread: GPIO not supported or no valid datastruct pointer"});
  EXPECT_EQ(none.out, "");
  GPIO_struct_t s;
  GPIO_SetStruct(s, PWMSW, 1, -1, "nothing", 0);
  auto negative = capture([&] { EXPECT_EQ(pwm_SW_Thread(&s), 0); });
  EXPECT_EQ(log_texts(negative.err).size(), 1u);
  // A negative pin logs one error, yet the END line is still printed with the descriptor's name.
  EXPECT_EQ(negative.out, "pwm_SW_Thread: END of nothing\n");
  GPIO_SetStruct(s, PWMSW, 1, 22, "unmapped", 0);
  // With the areas unmapped, the thread refuses the pin before it makes any edge.
  rpi_mmap_close();
  auto unmapped = capture([&] { EXPECT_EQ(pwm_SW_Thread(&s), 0); });
  EXPECT_EQ(log_texts(unmapped.err),
            std::vector<std::string>{"pwm_SW_Thread: GPIO area not mapped, GPIO22"});
  EXPECT_EQ(unmapped.out, "pwm_SW_Thread: END of unmapped\n");
  EXPECT_TRUE(sim::edges(22).empty());
}

TEST(Servo, AnglesMapOntoTheValueRange) {
  ASSERT_TRUE(sim::restart("pi2b"));
  SERVO_struct_t servo;
  // Header pin 15 is GPIO22. The cases map 0 degrees to value 80, and plus and minus 180 degrees
  // to 130 and 30: 50 values for 180 degrees.
  SERVO_Setup(servo, 15, 1, 1000, 30, 80, 130, "YAW", 50.0);
  EXPECT_EQ(servo.HWAccess.gpio, 22);
  EXPECT_EQ(servo.HWAccess.Port_Dir, PWMSW);
  EXPECT_EQ(servo.HWAccess.PWM.value, 80u);
  // The numbers fit value × period / (range − 1), rounded: at 50 Hz the period is 20000 us, so 80
  // × 20000 / 999 ≈ 1601.6 becomes 1602.
  EXPECT_EQ(servo.HWAccess.PWM.pwm_dutycycle_us, 1602u);
  struct Case {
    int32_t angle, stored;
    uint32_t value, high_us;
  };
  // Angles beyond ±180 are stored clamped. One degree is under one value step (50 / 180), so ±1
  // keeps value 80.
  for (const Case& c : {Case{90, 90, 105, 2102}, Case{-90, -90, 55, 1101},
                        Case{200, 180, 130, 2603}, Case{-200, -180, 30, 601}, Case{0, 0, 80, 1602},
                        Case{1, 1, 80, 1602}, Case{-1, -1, 80, 1602}}) {
    SERVO_Write(servo, c.angle);
    EXPECT_EQ(servo.angle, c.stored) << c.angle;
    EXPECT_EQ(servo.HWAccess.PWM.value, c.value) << c.angle;
    EXPECT_EQ(servo.HWAccess.PWM.pwm_dutycycle_us, c.high_us) << c.angle;
  }
}

TEST(Servo, HeaderPinWithoutGpioIsRefused) {
  ASSERT_TRUE(sim::restart("pi2b"));
  SERVO_struct_t servo;
  // Header pin 2 is a 5 V supply pin with no GPIO, so the descriptor never becomes usable.
  SERVO_Setup(servo, 2, 1, 1000, 30, 80, 130, "on 5V", 50.0);
  auto output = capture([&] { EXPECT_FALSE(GPIO_Setup(servo.HWAccess)); });
  EXPECT_EQ(log_texts(output.err),
            std::vector<std::string>{"GPIO_Setup: GPIO_struct is not initialized"});
  EXPECT_EQ(output.out, "");
}

TEST(Servo, SelfTestStopsWhenItsServosCannotBeSetUp) {
  // A supported SoC with a revision code no connector is known for.
  capture([] { sim::restart("custom:BCM2708:0013"); });
  // Revision 0 confirms the board has no known connector, so the self-test cannot map its header
  // pins to GPIOs.
  ASSERT_EQ(rpi_hdrrev(), 0);
  auto output = capture(SERVO_Test);
  EXPECT_EQ(log_texts(output.err).back(), "SERVO_Test: could not be initialized");
  EXPECT_EQ(output.out, "");
}

}  // namespace
}  // namespace pinwork
