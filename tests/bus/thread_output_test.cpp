// Where the interrupt service's and the software PWM threads' plain lines go.
#include <algorithm>

#include "bus/bus_log.hpp"
#include "bus/interrupt_fixture.hpp"

namespace pinwork::irqtest {
namespace {

using testing_bus::log_lines;

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ThreadOutput : public InterruptTest {
 protected:
  void SetUp() override {
    InterruptTest::SetUp();
    LOG_SaveLevel();
    LOG_SetLevel(LOG_All);
  }
  void TearDown() override {
    set_thread_output(THREAD_OUTPUT_STDOUT);
    LOG_RestoreLevel();
  }
};

// One edge served by the dummy routine and a software PWM thread started and stopped:
// the lines appear on standard output, in the log at the chosen level, or nowhere.
TEST_F(ThreadOutput, LinesGoToStdoutTheLogOrNowhere) {
  struct Case {
    t_thread_output where;
    bool on_stdout;
    const char* log_tag;  // empty: not logged
  };
  for (const Case& c :
       {Case{THREAD_OUTPUT_STDOUT, true, ""}, Case{THREAD_OUTPUT_LOG, false, "WRN "},
        Case{THREAD_OUTPUT_DROP, false, ""}}) {
    SCOPED_TRACE(c.where);
    set_thread_output(c.where, Log_WARNING);
    CapturedStdout out;
    ::testing::internal::CaptureStderr();
    isr_t isr;
    ASSERT_EQ(gpio_set_int(isr, 20, nullptr, true, INPUT), 0);
    gpio_int_enable(isr);
    sim::set_input(20, false);
    sim::set_input(20, true);
    ASSERT_TRUE(eventually([&] { return load(isr.int_cnt) == 1; }));
    gpio_int_release(isr);
    GPIO_struct_t pwm;
    GPIO_SetStruct(pwm, PWMSW, 1, 22, "quiet", 0);
    pwm_SetStruct(pwm, 0, 1000.0, 100, 50);
    ASSERT_TRUE(GPIO_Setup(pwm));
    pwm_Stop(pwm);
    const auto logged = log_lines(::testing::internal::GetCapturedStderr());
    const auto printed = out.lines();

    for (const std::string line :
         {"## 20", "isr_handler running for GPIO20", "pinwork_Dummy_INT fired for GPIO20",
          "pwm_SW_Thread: Start of quiet", "pwm_SW_Thread: END of quiet"}) {
      EXPECT_EQ(has(printed, line), c.on_stdout) << line;
      EXPECT_EQ(has(logged, std::string(c.log_tag) + line), *c.log_tag != '\0') << line;
    }
  }
}

}  // namespace
}  // namespace pinwork::irqtest
