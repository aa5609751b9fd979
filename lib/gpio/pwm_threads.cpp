#include "gpio/pwm_threads.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gpio/areas.hpp"
#include "gpio/print.hpp"
#include "gpio/shared_fields.hpp"

namespace pinwork {

namespace gpio {

namespace {

using Clock = std::chrono::steady_clock;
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

struct Runner {
  explicit Runner(const GPIO_struct_t* target) : target(target) {}

  void request_stop() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    wake.notify_all();
  }

  bool stopping(const GPIO_struct_t& s) const { return stop || load_shared(s.pwm_stop); }

  // Waits until deadline; false as soon as a stop is asked for.
  bool wait_until(const GPIO_struct_t& s, Clock::time_point deadline) {
    {
      std::unique_lock lock(mutex);
      if (wake.wait_until(lock, deadline - kSpin, [this] { return stop.load(); })) return false;
    }
    while (Clock::now() < deadline)
      if (stop) return false;
    return !stopping(s);
  }

  const GPIO_struct_t* target;
  std::mutex mutex;
  std::condition_variable wake;
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::thread thread;
};

struct Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<Runner>> runners;
};

// Never destroyed: the library exit joins the threads at process end.
Registry& registry() {
  static auto* instance = new Registry;
  return *instance;
}

void add_runner(const std::shared_ptr<Runner>& runner) {
  std::lock_guard lock(registry().mutex);
  registry().runners.push_back(runner);
}

void remove_runner(const Runner* runner) {
  std::lock_guard lock(registry().mutex);
  std::erase_if(registry().runners, [runner](const auto& r) { return r.get() == runner; });
}

// Edges sit on absolute deadlines (period start + n periods, high edge + high time), so
// the time spent writing the pin and waking up does not add up into a lower frequency.
void pwm_loop(const GPIO_struct_t& s, Runner& runner, int32_t gpio) {
  auto period_start = Clock::now();
  while (!runner.stopping(s)) {
    const uint32_t period = load_shared(s.PWM.pwm_period_us);
    const uint32_t high = load_shared(s.PWM.pwm_dutycycle_us);
    if (period == 0) {
      if (!runner.wait_until(s, Clock::now() + kIdleCheck)) break;
      period_start = Clock::now();
      continue;
    }
    const auto period_end = period_start + microseconds(period);
    if (high > 0) {
      // The pulse is timed from the moment the pin went high, so a late start of the
      // period shifts the pulse but does not shorten it (unless it would reach into the
      // next period).
      const auto high_edge = Clock::now();
      gpio_write_pin(gpio, true);
      const auto low_edge = std::min(high_edge + microseconds(high), period_end);
      if (high < period && !runner.wait_until(s, low_edge)) break;
    }
    // A high time at or above the period keeps the pin high: no low phase.
    if (high < period) gpio_write_pin(gpio, false);
    if (!runner.wait_until(s, period_end)) break;
    period_start = period_end;
    // After a stall longer than a period, start afresh instead of catching up in a burst.
    if (Clock::now() - period_start > microseconds(period)) period_start = Clock::now();
  }
  gpio_write_pin(gpio, false);
}

void run(const GPIO_struct_t& s, Runner& runner, int32_t gpio, const std::string& description) {
  if (gpio < 0) {
    LOG_Line(Log_ERROR, "pwm_SW_Thread: GPIO not supported or no valid datastruct pointer");
  } else if (!gpio_area()) {
    LOG_Line(Log_ERROR, "pwm_SW_Thread: GPIO area not mapped, GPIO" + Num2Str(gpio));
  } else {
    print_line("pwm_SW_Thread: Start of " + description);
    pwm_loop(s, runner, gpio);
  }
  print_line("pwm_SW_Thread: END of " + description);
}

}  // namespace

void request_pwm_stop(GPIO_struct_t& gpio_struct) {
  store_shared(gpio_struct.pwm_stop, true);
  std::lock_guard lock(registry().mutex);
  for (const auto& runner : registry().runners)
    if (runner->target == &gpio_struct) runner->request_stop();
}

void start_pwm_thread(GPIO_struct_t& gpio_struct) {
  // One thread per descriptor: an earlier thread of it is ended and joined first, and
  // threads that ended on their own are joined on the way.
  std::vector<std::shared_ptr<Runner>> ended;
  {
    std::lock_guard lock(registry().mutex);
    std::erase_if(registry().runners, [&](const std::shared_ptr<Runner>& runner) {
      if (runner->target != &gpio_struct && !runner->done) return false;
      runner->request_stop();
      ended.push_back(runner);
      return true;
    });
  }
  for (const auto& runner : ended)
    if (runner->thread.joinable()) runner->thread.join();

  auto runner = std::make_shared<Runner>(&gpio_struct);
  store_shared(gpio_struct.pwm_stop, false);
  std::lock_guard lock(registry().mutex);
  const bool real_time = load_shared(gpio_struct.PWM.pwm_period_us) >= kRealTimePeriod.count();
  runner->thread = std::thread(
      [runner, &gpio_struct, gpio = gpio_struct.gpio, description = gpio_struct.description,
       real_time] {
        prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
        if (real_time) {
          sched_param priority{};
          priority.sched_priority = 1;
          pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
        }
        run(gpio_struct, *runner, gpio, description);
        runner->done = true;
      });
  registry().runners.push_back(runner);
}

void stop_pwm_threads() {
  std::vector<std::shared_ptr<Runner>> running;
  {
    std::lock_guard lock(registry().mutex);
    running.swap(registry().runners);
  }
  for (const auto& runner : running) runner->request_stop();
  for (const auto& runner : running)
    if (runner->thread.joinable()) runner->thread.join();
}

}  // namespace gpio

int32_t pwm_SW_Thread(GPIO_ptr gpio_struct) {
  if (!gpio_struct) {
    LOG_Line(Log_ERROR, "pwm_SW_Thread: GPIO not supported or no valid datastruct pointer");
    return 0;
  }
  // Registered like a library thread, so re-filling the descriptor or the exit stops it.
  auto runner = std::make_shared<gpio::Runner>(gpio_struct);
  gpio::add_runner(runner);
  gpio::run(*gpio_struct, *runner, gpio_struct->gpio, gpio_struct->description);
  gpio::remove_runner(runner.get());
  return 0;
}

}  // namespace pinwork
