/*
 * Self-test of the interrupt service. It installs a rising-edge interrupt on GPIO 22 whose routine
 * prints, sleeps 1 ms and returns 999. Once a second, for up to 30 passes, it prints the counters
 * and any new result. Finally it disables and releases the interrupt.
 */
#include <atomic>
#include <cstdio>
#include <pinwork/pinwork.hpp>

#include "base/shared_field.hpp"
#include "bus/interrupt_output.hpp"
#include "core/selftest_stop.hpp"

namespace pinwork {

namespace {

constexpr int32_t kTestGpio = 22;
constexpr int32_t kTestPasses = 30;

}  // namespace

int32_t gpio_int_test_isr(int32_t gpio) {
  bus::put_line("my_isr fired for GPIO" + Num2Str(gpio) + " servicetime: 1ms");
  wait_milliseconds(1);
  return 999;
}

int32_t gpio_int_test_loop(int32_t gpio) {
  bus::put_line("INT main start on GPIO" + Num2Str(gpio) + " loops: " + Num2Str(kTestPasses));
  // gpio_int_release joins the service thread, so the record may live on this stack.
  isr_t isr;
  const int32_t installed = gpio_set_int(isr, gpio, gpio_int_test_isr, true, INPUT);
  gpio_int_enable(isr);
  for (int32_t pass = 1; pass <= kTestPasses; ++pass) {
    std::string line = "doing nothing, waiting for an interrupt on GPIO" + Num2Str(gpio) +
                       " loopcnt: " + Num2Str(pass, 3) +
                       " int_cnt: " + UNum2Str(base::shared(isr.int_cnt).load(), 3) +
                       " ThreadID: " + UNum2Str(isr.ThreadID) + " ThPrio: " + Num2Str(isr.ThPrio);
    // exchange clears the result, so each routine return is reported once; a pass with no new call
    // shows no result.
    if (int32_t result = base::shared(isr.rslt).exchange(0); result != 0)
      line += " result: " + Num2Str(result) + " last service time: " +
              std::to_string(base::shared(isr.last_isr_servicetime).load()) + "ms";
    bus::put_line(line);
    std::fflush(stdout);
    // The loop ends early when selftest_wait returns false.
    if (!core::selftest_wait(1000)) break;
  }
  gpio_int_disable(isr);
  gpio_int_release(isr);
  bus::put_line("INT main end   on GPIO" + Num2Str(gpio));
  // This is gpio_set_int's result: 0 when installed, -1 otherwise.
  return installed;
}

void gpio_int_test() {
  bus::put_line("gpio_int_test: GPIO" + Num2Str(kTestGpio) +
                " HWPin:" + Num2Str(gpio_to_hdrpin(kTestGpio)));
  gpio_int_test_loop(kTestGpio);
}

}  // namespace pinwork
