/*
 * Drives a simulated rotary encoder (two quadrature signals and a push switch) against the
 * library's encoder slots, and checks the counter, cycle, fraction and switch readings. Each test
 * restarts the simulated board, describes the three pins and parks the encoder in state 2. start
 * then opens slot 1, whose sampling thread polls the pins. jump_to and turn move the pin levels,
 * and settle waits until that thread has sampled them. Further tests cover refused arguments,
 * stopping, restarting, unmapping the registers, and the interactive ENC_Test routine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>
#include <thread>

#include "support/eventually.hpp"

namespace pinwork {
namespace {

// Header pins 15, 16 and 18 on every supported board.
const sim::EncoderPins kPins{22, 23, 24};
// With limit off the counter runs over the 1025 values 0 to 1024, so wrapping and the fraction
// both use 1025: for example 5001 % 1025 = 901.
constexpr uint32_t kMaxCount = 1024;

// Whether the library's reads of the encoder's pins reach target within a generous
// deadline; false is a sampling thread that stopped or never started.
bool reads_reach(uint64_t target) {
  return testing_support::eventually([&] { return sim::level_reads(kPins.a) >= target; });
}

class EncoderTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh board, so slots and read counts from an earlier test do not carry
    // over; LibraryRestartStopsSampling shows the read count at 0 afterwards.
    ASSERT_TRUE(sim::restart("pi2b"));
    GPIO_SetStruct(a_, INPUT, 1, kPins.a, "ENC A-Signal", 0);
    GPIO_SetStruct(b_, INPUT, 2, kPins.b, "ENC B-Signal", 0);
    // Only the switch gets flag bits, a mask of pull-up and reversed polarity; the two signal pins
    // get none.
    GPIO_SetStruct(sw_, INPUT, 3, kPins.sw, "ENC Switch", (1u << PullUP) | (1u << ReversePOLARITY));
    // A start expects the encoder at rest, so this has to come before any start.
    sim::encoder_set_state(kPins, 2);  // at rest: both signals high
  }
  // Stops every slot's sampling thread, so that none outlives the test and reads the next test's
  // board.
  void TearDown() override { ENC_TerminateAll(); }

  void start(bool limit, uint32_t start_value) {
    // Slot 1 counts from 0 to kMaxCount with four steps per cycle; settle lets the thread take the
    // rest state as its starting point before any turn.
    ASSERT_TRUE(ENC_RotEncInit(1, a_, b_, sw_, limit, start_value, kMaxCount, 4));
    settle();
  }
  // Waits until the sampling thread has seen the pins as they are now.
  static void settle() { ASSERT_TRUE(reads_reach(sim::level_reads(kPins.a) + 2)); }
  // Sets the signals straight to a quadrature state, which may be two states away, and waits for a
  // sample, so the next jump is seen as a separate move.
  static void jump_to(int state) {
    sim::encoder_set_state(kPins, state);
    settle();
  }
  // Whole quadrature steps; the tests read the counter right after this call, and they rely on the
  // trailing true to return only once the steps were taken in.
  static void turn(int steps) { sim::encoder_turn(kPins, steps, 0, true); }

  GPIO_struct_t a_, b_, sw_;
};

TEST_F(EncoderTest, DetentMovesCounterByFourAndCyclesByOne) {
  start(true, 100);
  // One detent is four steps: 100 becomes 104 and cycles become 104 / 4 = 26; two detents back
  // give 96 and 24.
  turn(4);
  EXPECT_EQ(ENC_GetCounter(1), 104);
  EXPECT_EQ(ENC_GetVal(1, 1), 26);
  turn(-4);
  turn(-4);
  EXPECT_EQ(ENC_GetCounter(1), 96);
  EXPECT_EQ(ENC_GetVal(1, 1), 24);
}

// A jump of two states shows no direction, so it counts two steps in the direction of the last
// step, or forward when no step came before.
TEST_F(EncoderTest, SkippedStateFollowsLastDirection) {
  start(true, 10);
  jump_to(0);  // 2 to 0 at the start: +2
  EXPECT_EQ(ENC_GetCounter(1), 12);
  jump_to(3);  // one step back
  // 12 - 1 = 11, then the skipped state after that backward step takes off 2, giving 9.
  jump_to(1);  // skipped after a negative step: -2
  EXPECT_EQ(ENC_GetCounter(1), 9);
  jump_to(2);  // one step forward
  // 9 + 1 = 10, then the skipped state after a forward step adds 2, giving 12.
  jump_to(0);  // skipped after a positive step: +2
  EXPECT_EQ(ENC_GetCounter(1), 12);
}

struct RangeCase {
  const char* name;
  bool limit;
  uint32_t start;
  int steps;
  double counter;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class EncoderRange : public EncoderTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(EncoderRange, LimitOrWrap) {
  start(GetParam().limit, GetParam().start);
  turn(GetParam().steps);
  EXPECT_EQ(ENC_GetCounter(1), GetParam().counter);
}

// With limit, the counter stops at 0 and at kMaxCount, and a start above kMaxCount is clamped to
// it. Without limit it wraps modulo 1025, so 5000 + 1 gives 901.
INSTANTIATE_TEST_SUITE_P(
    Encoder, EncoderRange,
    testing::Values(RangeCase{"LimitStopsAtZero", true, 0, -2, 0},
                    RangeCase{"LimitStopsAtMax", true, 1024, 2, 1024},
                    RangeCase{"WrapBelowZero", false, 0, -1, 1024},
                    RangeCase{"WrapAboveMax", false, 1024, 1, 0},
                    RangeCase{"StartAboveMaxClamped", true, 5000, 1, 1024},
                    RangeCase{"StartAboveMaxWrapped", false, 5000, 1, 5001 % 1025}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(EncoderTest, ValueKinds) {
  start(true, 512);
  // Kind 0 is the counter itself.
  EXPECT_EQ(ENC_GetVal(1, 0), 512);
  EXPECT_EQ(ENC_GetVal(1, 1), 0) << "cycles follow the counter from the first step on";
  EXPECT_EQ(ENC_GetVal(1, 2), 0);
  // Kind 3 and ENC_GetFraction both give counter / (kMaxCount + 1): 512 / 1025.
  EXPECT_DOUBLE_EQ(ENC_GetVal(1, 3), 512.0 / 1025.0);
  EXPECT_DOUBLE_EQ(ENC_GetFraction(1), 512.0 / 1025.0);
  EXPECT_EQ(ENC_GetVal(1, 4), 512);
  EXPECT_EQ(ENC_GetVal(2, 0), 0) << "a slot never started reads 0";
}

// A 50 ms press is not counted; a 150 ms press is counted once.
TEST_F(EncoderTest, ShortPressIgnoredLongerPressCounted) {
  start(true, 0);
  sim::encoder_press(kPins, 50, true);
  EXPECT_EQ(ENC_GetSwitch(1), 0);
  sim::encoder_press(kPins, 150, true);
  EXPECT_EQ(ENC_GetSwitch(1), 1);
}

// Holding the switch for 2.5 s gives a count of 3.
TEST_F(EncoderTest, HeldSwitchCountsEverySecond) {
  start(true, 0);
  sim::encoder_press(kPins, 2500, true);
  EXPECT_EQ(ENC_GetSwitch(1), 3);
}

TEST_F(EncoderTest, WithoutSwitchPressesAreNotCounted) {
  // Started without a switch pin, the slot leaves the switch count at 0 however long the pin is
  // pressed.
  ASSERT_TRUE(ENC_RotEncInitNoSwitch(1, a_, b_, true, 0, kMaxCount, 4));
  sim::encoder_press(kPins, 150, true);
  EXPECT_EQ(ENC_GetSwitch(1), 0);
}

TEST_F(EncoderTest, RestartingASlotReplacesItsThread) {
  start(true, 100);
  turn(4);  // back at rest, where a new start expects the encoder
  // The second start on slot 1 takes its own start value and wrap mode; 7 + 1 = 8 shows that the
  // new thread counts.
  start(false, 7);
  EXPECT_EQ(ENC_GetCounter(1), 7);
  turn(1);
  EXPECT_EQ(ENC_GetCounter(1), 8);
}

TEST_F(EncoderTest, StoppedSlotKeepsItsValues) {
  start(true, 100);
  turn(2);
  ENC_Terminate(1);
  const uint64_t reads = sim::level_reads(kPins.a);
  // No thread is running here, so this turn is called without the trailing true. The read count
  // stays put and the counter keeps 102 although the pins moved.
  sim::encoder_turn(kPins, 2, 0);
  EXPECT_EQ(sim::level_reads(kPins.a), reads);
  EXPECT_EQ(ENC_GetCounter(1), 102);
}

// The thread looks the GPIO area up for every sample, and the close waits for a sample
// under way: closed, it reads and counts nothing; mapped again, it counts on the new
// mapping.
TEST_F(EncoderTest, SamplesFollowTheRegisterAreaThroughCloseAndInit) {
  start(true, 100);
  rpi_mmap_close();
  const uint64_t reads = sim::level_reads(kPins.a);
  // State 3 is one step from rest. The 20 ms sleep gives a running thread time to read, yet
  // neither the counter nor the read count may move.
  sim::encoder_set_state(kPins, 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ENC_GetCounter(1), 100);
  EXPECT_EQ(sim::level_reads(kPins.a), reads);
  ASSERT_EQ(rpi_mmap_init(), 0);
  settle();
  // Once the registers are mapped again, the pending step is counted: 100 + 1.
  EXPECT_EQ(ENC_GetCounter(1), 101);
}

// The library exit joins the thread before the registers go away.
TEST_F(EncoderTest, LibraryRestartStopsSampling) {
  start(true, 0);
  ASSERT_TRUE(sim::restart("pi1b"));
  EXPECT_EQ(ENC_GetCounter(1), 0);
  // A thread still running would read the new board's levels.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(sim::level_reads(kPins.a), 0u);
}

// No sampling thread starts: nothing reads the pins afterwards.
void expect_no_sampling(uint64_t reads_before) {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(sim::level_reads(kPins.a), reads_before);
}

TEST_F(EncoderTest, RefusedArguments) {
  const uint64_t reads = sim::level_reads(kPins.a);
  // Each row holds arguments that ENC_RotEncInit must refuse and the stderr line it must write;
  // the 4294967295 row is the largest uint32_t.
  struct Refusal {
    int32_t handle;
    uint32_t max_count;
    uint8_t steps;
    const char* line;  // empty: refused silently
  };
  const Refusal refusals[] = {
      {3, kMaxCount, 4, "ERR ENC_RotEncInit: increase ENC_Cnt:2 hdl:3\n"},
      {0, kMaxCount, 4, ""},
      {-1, kMaxCount, 4, ""},
      {1, kMaxCount, 0, "ERR ENC_RotEncInit: invalid steps 0\n"},
      {1, 4294967295u, 4, "ERR ENC_RotEncInit: invalid MAXCount 4294967295\n"},
  };
  for (const Refusal& r : refusals) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ENC_RotEncInit(r.handle, a_, b_, sw_, true, 0, r.max_count, r.steps));
    const std::string log = testing::internal::GetCapturedStderr();
    // An empty expected line means stderr has to stay empty.
    if (*r.line)
      EXPECT_NE(log.find(r.line), std::string::npos) << log;
    else
      EXPECT_EQ(log, "");
  }
  // None of the refused starts may have begun sampling.
  expect_no_sampling(reads);
}

TEST_F(EncoderTest, PinsThatFailTheirSetUp) {
  GPIO_struct_t none;
  // GPIO -1 makes the B pin fail its set-up, so the whole start is refused with a single log line.
  GPIO_SetStruct(none, INPUT, 1, -1, "nothing", 0);
  const uint64_t reads = sim::level_reads(kPins.a);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ENC_RotEncInit(1, a_, none, sw_, true, 0, kMaxCount, 4));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("ERR ENC_RotEncInit: Checked Pins not ok\n"), std::string::npos) << log;
  expect_no_sampling(reads);
}

TEST_F(EncoderTest, HandlesOutOfRangeReadZero) {
  // Valid handles are 1 and 2, as the ENC_Cnt:2 refusal shows; 0, 3 and 255 each log a line and
  // read 0.
  for (uint8_t handle : {0, 3, 255}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ENC_GetVal(handle, 0), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ERR ENC_GetVal: hdl " + std::to_string(handle) + " out of range\n"),
              std::string::npos);
  }
}

TEST_F(EncoderTest, InteractiveTestEndsAfterThreePresses) {
  testing::internal::CaptureStdout();
  const uint64_t reads = sim::level_reads(kPins.a);
  // ENC_Test runs on its own thread because it blocks until the switch has been pressed three
  // times.
  std::thread test(ENC_Test);
  // Steps taken before its sampling thread first reads would not be counted.
  ASSERT_TRUE(reads_reach(reads + 2)) << "the test's sampling thread never read the pins";
  sim::encoder_turn(kPins, 4, 0, true);
  for (int press = 0; press < 3; ++press) sim::encoder_press(kPins, 150, true);
  test.join();
  const std::string out = testing::internal::GetCapturedStdout();
  // rfind starting at position 0 can only match at the very start, so the header must open the
  // output.
  EXPECT_EQ(
      out.rfind(
          "Do some manual rotation on encoder. Prog will terminate, if Switch was pressed 3 times\n"
          "Used Pins on Connector, A-Pin:15 B-Pin:16 SW-Pin:18\n"
          "Used GPIOs with Signal: A on GPIO22, B on GPIO23, SW on GPIO24\n"
          "MAXCount:1024 MAXSWCount:5\n",
          0),
      0u)
      << out;
  // Four steps give counter 4 and one cycle, and the third press ends the routine.
  EXPECT_NE(
      out.find("Counter: 4 Cycles: 1 Switch: 3\nEncoder Thread will terminate\nENC Test end.\n"),
      std::string::npos)
      << out;
}

}  // namespace
}  // namespace pinwork
