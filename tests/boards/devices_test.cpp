// Software PWM, a servo, an encoder, 433 MHz telegrams and Morse on every board of the
// matrix: the pins are driven by a library thread or a timed loop and read back from the
// edge record.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>
#include <thread>
#include <vector>

#include "boards/board_matrix.hpp"
#include "bus/interrupt_fixture.hpp"
#include "devices/pin_record.hpp"

namespace pinwork {
namespace {

using irqtest::eventually;
using testing_support::OnMatrixBoard;
using testing_support::PinEdge;

// The median length of the high pulses in a run of edges, in nanoseconds (-1 without a
// whole pulse). A late wake-up lengthens or shortens single pulses; the median of several
// keeps to what the library asked for unless most of them were disturbed.
int64_t median_pulse_ns(const std::vector<PinEdge>& edges) {
  std::vector<int64_t> pulses;
  for (size_t i = 0; i + 1 < edges.size(); ++i)
    if (edges[i].level && !edges[i + 1].level)
      pulses.push_back(edges[i + 1].time_ns - edges[i].time_ns);
  if (pulses.empty()) return -1;
  std::nth_element(pulses.begin(), pulses.begin() + pulses.size() / 2, pulses.end());
  return pulses[pulses.size() / 2];
}

std::vector<PinEdge> edges_of(unsigned gpio) {
  return testing_support::edges_of(testing_support::recorded_edges(), gpio);
}

class DevicesOnEachBoard : public OnMatrixBoard {
 protected:
  void TearDown() override { ENC_TerminateAll(); }
};

TEST_P(DevicesOnEachBoard, SoftwarePwmKeepsItsDutyOrderAndEndsLow) {
  GPIO_struct_t pwm;
  GPIO_SetStruct(pwm, PWMSW, 1, 22, "matrix pwm", 0);
  pwm_SetStruct(pwm, 0, 1000.0, 100, 20);  // 200 us high in each 1000 us period
  ASSERT_TRUE(GPIO_Setup(pwm));
  EXPECT_EQ(sim::pin_function(22), 1u);
  ASSERT_TRUE(eventually([] { return sim::edges(22).size() >= 40; }));
  pwm_Stop(pwm);
  const std::vector<PinEdge> edges = edges_of(22);
  EXPECT_TRUE(testing_support::alternates_from_high(edges));
  EXPECT_FALSE(edges.back().level);
  EXPECT_FALSE(sim::pin_level(22));
  EXPECT_GT(median_pulse_ns(edges), 0);
  EXPECT_LT(median_pulse_ns(edges), 500'000) << "shorter than half the period";
}

TEST_P(DevicesOnEachBoard, ServoFollowsItsAngle) {
  SERVO_struct_t servo;
  SERVO_Setup(servo, 15, 1, 1000, 30, 80, 130, "YAW", 50.0);
  ASSERT_EQ(servo.HWAccess.gpio, 22);
  ASSERT_TRUE(GPIO_Setup(servo.HWAccess));
  EXPECT_EQ(sim::pin_function(22), 1u);
  // Six rising edges: five whole 20 ms periods at each angle.
  const auto periods_at = [&](int32_t angle) {
    SERVO_Write(servo, angle);
    sim::clear_edges();
    EXPECT_TRUE(eventually([] { return sim::edges(22).size() >= 13; }));
    return edges_of(22);
  };
  const std::vector<PinEdge> right = periods_at(90);
  EXPECT_EQ(servo.HWAccess.PWM.pwm_dutycycle_us, 2102u);
  const std::vector<PinEdge> left = periods_at(-90);
  EXPECT_EQ(servo.HWAccess.PWM.pwm_dutycycle_us, 1101u);
  pwm_Stop(servo.HWAccess);
  EXPECT_FALSE(sim::pin_level(22));
  EXPECT_GT(median_pulse_ns(right), median_pulse_ns(left));
  EXPECT_GT(median_pulse_ns(left), 0);
}

TEST_P(DevicesOnEachBoard, EncoderCountsTurnsAndPresses) {
  const sim::EncoderPins pins{22, 23, 24};
  GPIO_struct_t a, b, sw;
  GPIO_SetStruct(a, INPUT, 1, pins.a, "ENC A-Signal", 0);
  GPIO_SetStruct(b, INPUT, 2, pins.b, "ENC B-Signal", 0);
  GPIO_SetStruct(sw, INPUT, 3, pins.sw, "ENC Switch", (1u << PullUP) | (1u << ReversePOLARITY));
  sim::encoder_set_state(pins, 2);  // at rest: both signals high
  ASSERT_TRUE(ENC_RotEncInit(1, a, b, sw, true, 100, 1024, 4));
  const uint64_t seen = sim::level_reads(pins.a) + 2;
  ASSERT_TRUE(eventually([&] { return sim::level_reads(pins.a) >= seen; }));
  sim::encoder_turn(pins, 4, 0, true);
  EXPECT_EQ(ENC_GetCounter(1), 104);
  sim::encoder_turn(pins, -8, 0, true);
  EXPECT_EQ(ENC_GetCounter(1), 96);
  EXPECT_EQ(ENC_GetVal(1, 1), 24);
  EXPECT_EQ(sim::pin_pull(24), 2u);
  sim::encoder_press(pins, 150, true);
  EXPECT_EQ(ENC_GetSwitch(1), 1);
}

TEST_P(DevicesOnEachBoard, SocketTelegramEdges) {
  BB_InitPin("TX433N");
  ASSERT_EQ(BB_GetPin(), 27);
  EXPECT_EQ(sim::pin_function(27), 1u);
  sim::clear_edges();
  testing::internal::CaptureStdout();
  BB_SendCode(Intertechno, "0101", "A", "socket", false);
  testing::internal::GetCapturedStdout();
  const std::vector<PinEdge> tx = edges_of(27);
  const std::string telegram = "01010S";
  const size_t repeats = 10;
  ASSERT_EQ(tx.size(), repeats * (4 * (telegram.size() - 1) + 2));
  EXPECT_TRUE(testing_support::alternates_from_high(tx));
  EXPECT_EQ(testing_support::played_waits(tx, repeats, 320),
            testing_support::expected_waits(telegram, testing_support::kIntertechnoWaves));
  EXPECT_FALSE(gpio_read_pin(27));
}

TEST_P(DevicesOnEachBoard, MorseKeysItsPin) {
  BB_SetPin(17);
  MORSE_Speed(4);  // a 120 ms unit: a late wake-up shorter than that keeps a dot a dot
  sim::clear_edges();
  testing::internal::CaptureStdout();
  MORSE_Send("SOS");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Morse: SOS\nS ...\nO ---\nS ...\n\n");
  const std::vector<PinEdge> tx = edges_of(17);
  ASSERT_EQ(tx.size(), 18u);
  EXPECT_EQ(testing_support::keyed(tx, 120000), ".g.g.G-g-g-G.g.g.");
  EXPECT_FALSE(sim::pin_level(17));
}

INSTANTIATE_ON_MATRIX_BOARDS(DevicesOnEachBoard);

}  // namespace
}  // namespace pinwork
