// The self-tests asked to stop: each returns at its first step and leaves what it drove
// as its normal end does. A self-test that ignored the request would never return.
#include <gtest/gtest.h>

#include <functional>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>

namespace pinwork {
namespace {

constexpr uint8_t kPifaceOutputPort = 0x12;

class SelfTestStop : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi2b"));
    sim::piface_attach(1);
    selftest_stop(true);
  }
  void TearDown() override { selftest_stop(false); }

  static std::string output_of(const std::function<void()>& self_test) {
    testing::internal::CaptureStdout();
    self_test();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(SelfTestStop, EndlessSelfTestsReturn) {
  EXPECT_EQ(output_of(PID_Test2),
            "PID_Test2 Kp:1.10 Ki:0.20 Kd:0.10\n"
            "PID_Test: SetPoint:  47.00  NewVal:   0.00   delta: 25.00000000\n");
  pfio_init(0);
  output_of([] { pfio_test_led(0); });
  EXPECT_EQ(sim::piface_register(0, kPifaceOutputPort), 0x00);

  // Last, as its servos' PWM threads write lines of their own. One report of the loop:
  const std::string servo = output_of(SERVO_Test);
  const std::string report = "SERVO_Test: control loop, not ready and still under development\n";
  EXPECT_NE(servo.find(report), std::string::npos) << servo;
  EXPECT_EQ(servo.find(report), servo.rfind(report)) << servo;
}

TEST_F(SelfTestStop, TimedSelfTestsEndEarlyAndCleanUp) {
  const std::string blink = output_of(GPIO_PIN_TOGGLE_TEST);
  EXPECT_NE(blink.find(" 10. Set StatusLED"), std::string::npos);
  EXPECT_EQ(blink.find("  9. Set StatusLED"), std::string::npos);
  EXPECT_FALSE(sim::pin_level(static_cast<unsigned>(rpi_status_led())));

  const std::string pwm = output_of(GPIO_PWM_Test_All);
  EXPECT_EQ(pwm.find("HARDWARE based"), std::string::npos);
  EXPECT_NE(pwm.find("GPIO_PWM_Test END"), std::string::npos);

  const std::string interrupts = output_of(gpio_int_test);
  EXPECT_NE(interrupts.find("loopcnt:   1"), std::string::npos);
  EXPECT_EQ(interrupts.find("loopcnt:   2"), std::string::npos);
  // The self-test handed its line back to the kernel: it can be requested again.
  int_options_t chardev_only;
  chardev_only.via = INT_VIA_CHARDEV;
  isr_t again;
  EXPECT_EQ(gpio_set_int_with(again, 22, nullptr, chardev_only), 0);
  gpio_int_release(again);

  const std::string encoder = output_of(ENC_Test);
  EXPECT_NE(encoder.find("Encoder Thread will terminate\nENC Test end.\n"), std::string::npos);

  pfio_init(0);
  const std::string piface = output_of([] { pfio_test(0); });
  EXPECT_EQ(piface.find("Output test"), std::string::npos);
  EXPECT_EQ(sim::piface_register(0, kPifaceOutputPort), 0x00);
}

TEST_F(SelfTestStop, ToggleTestStopsWithinAMillionToggles) {
  const std::string toggle = output_of(GPIO_Toggle_Test_LED);
  EXPECT_NE(toggle.find("End: "), std::string::npos);
  EXPECT_LE(sim::edges(static_cast<unsigned>(rpi_status_led())).size(), 2u * (1u << 20));
}

TEST_F(SelfTestStop, RequestIsWithdrawnForTheNextRun) {
  selftest_stop(false);
  EXPECT_FALSE(selftest_stop_requested());
  selftest_stop(true);
  EXPECT_TRUE(selftest_stop_requested());
}

}  // namespace
}  // namespace pinwork
