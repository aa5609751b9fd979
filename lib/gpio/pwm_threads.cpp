#include "gpio/pwm_threads.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>

#include "base/library_thread.hpp"
#include "base/shared_field.hpp"
#include "core/thread_output.hpp"
#include "gpio/areas.hpp"

namespace pinwork {

namespace gpio {

namespace {

using base::LibraryThread;
using base::load_shared;
using base::store_shared;
using base::ThreadKind;
using Clock = LibraryThread::Clock;
using std::chrono::microseconds;

// The last stretch before an edge is spun rather than slept, because a wake-up from
// sleep comes late by a varying amount.
constexpr microseconds kSpin{150};
// How often a thread with a period of 0 (no output) looks at its stop flag.
constexpr microseconds kIdleCheck{10000};
// Edges need prompt wake-ups, which a busy machine only gives a real-time thread. The
// thread asks for the lowest real-time priority (where the system grants it) when it
// sleeps most of its period, so it takes little from others; faster ones, which spin
// most of the time anyway, stay at normal priority.
constexpr microseconds kRealTimePeriod{2000};

bool stopping(const GPIO_struct_t& s, const LibraryThread& thread) {
  return thread.stop_requested() || load_shared(s.pwm_stop);
}

// Waits until deadline; false as soon as a stop is asked for or pwm_stop is raised.
bool wait_until(const GPIO_struct_t& s, LibraryThread& thread, Clock::time_point deadline) {
  return thread.wait_until(deadline, kSpin) && !load_shared(s.pwm_stop);
}

// Edges sit on absolute deadlines (period start + n periods, high edge + high time), so
// the time spent writing the pin and waking up does not add up into a lower frequency.
// pwm_Write wakes the thread on a new high time, which it applies within the running
// period: a pulse still high gets its low edge moved, a pin already low starts a new
// period at once.
void pwm_loop(const GPIO_struct_t& s, LibraryThread& thread, int32_t gpio) {
  auto period_start = Clock::now();
  while (!stopping(s, thread)) {
    const uint32_t period = load_shared(s.PWM.pwm_period_us);
    if (period == 0) {
      if (!wait_until(s, thread, Clock::now() + kIdleCheck)) break;
      period_start = Clock::now();
      continue;
    }
    thread.take_wake();  // the high time read next is the newest
    uint32_t high = load_shared(s.PWM.pwm_dutycycle_us);
    auto period_end = period_start + microseconds(period);
    // The pulse is timed from the moment the pin went high, so a late start of the period
    // shifts the pulse but does not shorten it (unless it would reach into the next period).
    auto high_edge = Clock::now();
    bool pin_high = high > 0;
    gpio_write_pin(gpio, pin_high);
    for (;;) {
      // A high time at or above the period keeps the pin high: no low edge.
      const bool low_edge_due = pin_high && high < period;
      const auto next =
          low_edge_due ? std::min(high_edge + microseconds(high), period_end) : period_end;
      if (!wait_until(s, thread, next)) {
        gpio_write_pin(gpio, false);
        return;
      }
      if (thread.take_wake()) {
        const uint32_t newest = load_shared(s.PWM.pwm_dutycycle_us);
        if (newest == high) continue;
        high = newest;
        if (pin_high && high == 0) {
          gpio_write_pin(gpio, pin_high = false);
        } else if (!pin_high && high > 0) {
          period_start = high_edge = Clock::now();
          period_end = period_start + microseconds(period);
          gpio_write_pin(gpio, pin_high = true);
        }
        continue;
      }
      if (low_edge_due) gpio_write_pin(gpio, pin_high = false);
      if (next == period_end) break;
    }
    period_start = period_end;
    // After a stall longer than a period, start afresh instead of catching up in a burst.
    if (Clock::now() - period_start > microseconds(period)) period_start = Clock::now();
  }
  gpio_write_pin(gpio, false);
}

void run(const GPIO_struct_t& s, LibraryThread& thread, int32_t gpio,
         const std::string& description) {
  if (gpio < 0) {
    LOG_Line(Log_ERROR, "pwm_SW_Thread: GPIO not supported or no valid datastruct pointer");
  } else if (!gpio_area()) {
    LOG_Line(Log_ERROR, "pwm_SW_Thread: GPIO area not mapped, GPIO" + Num2Str(gpio));
  } else {
    core::thread_line("pwm_SW_Thread: Start of " + description);
    pwm_loop(s, thread, gpio);
  }
  core::thread_line("pwm_SW_Thread: END of " + description);
}

}  // namespace

void wake_pwm_thread(GPIO_struct_t& gpio_struct) {
  auto thread = base::find_library_thread(ThreadKind::software_pwm, &gpio_struct);
  if (!thread) return;
  // A constant level needs no edge timing: it is set here, so that a read right after
  // the change sees it, and the thread, once woken, keeps to it.
  const uint32_t high = load_shared(gpio_struct.PWM.pwm_dutycycle_us);
  const uint32_t period = load_shared(gpio_struct.PWM.pwm_period_us);
  if (period > 0 && (high == 0 || high >= period)) gpio_write_pin(gpio_struct.gpio, high > 0);
  thread->wake();
}

void stop_pwm_thread(GPIO_struct_t& gpio_struct) {
  store_shared(gpio_struct.pwm_stop, true);
  base::end_library_threads(ThreadKind::software_pwm, &gpio_struct);
}

bool start_pwm_thread(GPIO_struct_t& gpio_struct) {
  // One thread per descriptor: an earlier thread of it is ended first.
  base::end_library_threads(ThreadKind::software_pwm, &gpio_struct);
  store_shared(gpio_struct.pwm_stop, false);
  const bool real_time = load_shared(gpio_struct.PWM.pwm_period_us) >= kRealTimePeriod.count();
  auto thread = base::start_library_thread(
      ThreadKind::software_pwm, &gpio_struct,
      [&gpio_struct, gpio = gpio_struct.gpio, description = gpio_struct.description,
       real_time](LibraryThread& self) {
        prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
        if (real_time) {
          sched_param priority{};
          priority.sched_priority = 1;
          pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
        }
        run(gpio_struct, self, gpio, description);
      });
  return thread != nullptr;
}

}  // namespace gpio

int32_t pwm_SW_Thread(GPIO_ptr gpio_struct) {
  if (!gpio_struct) {
    LOG_Line(Log_ERROR, "pwm_SW_Thread: GPIO not supported or no valid datastruct pointer");
    return 0;
  }
  // Registered like a library thread, so re-filling the descriptor or the exit stops it.
  const bool ran = base::run_as_library_thread(
      base::ThreadKind::software_pwm, gpio_struct, [gpio_struct](base::LibraryThread& self) {
        gpio::run(*gpio_struct, self, gpio_struct->gpio, gpio_struct->description);
      });
  if (!ran)
    LOG_Line(Log_ERROR, "pwm_SW_Thread: no wake descriptor for GPIO" + Num2Str(gpio_struct->gpio));
  return 0;
}

void pwm_Stop(GPIO_struct_t& gpio_struct) { gpio::stop_pwm_thread(gpio_struct); }

}  // namespace pinwork
