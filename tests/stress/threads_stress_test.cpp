#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/child_process.hpp"

namespace pinwork {
namespace {

using Clock = std::chrono::steady_clock;

// Runs body on six threads at once, each with its own index, until the time is up.
template <class Body>
void on_six_threads_for(std::chrono::milliseconds time, Body body) {
  const auto end = Clock::now() + time;
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&, i] {
      while (Clock::now() < end) body(i);
    });
  for (auto& t : threads) t.join();
}

class ThreadStress : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi2b"));
    // The threads' own lines are not what is tested here.
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
  void TearDown() override {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }

 private:
  int saved_ = -1;
};

int32_t quiet_isr(int32_t) { return 0; }

TEST_F(ThreadStress, InstallAndReleaseFromSixThreads) {
  std::vector<int> installs(6, 0);
  on_six_threads_for(std::chrono::milliseconds(2500), [&](int i) {
    auto isr = std::make_unique<isr_t>();
    const int32_t gpio = 4 + i;
    ASSERT_EQ(gpio_set_int(*isr, gpio, quiet_isr, i % 2 == 0, INPUT), 0);
    gpio_int_enable(*isr);
    gpio_write_pin(gpio, true);
    EXPECT_EQ(gpio_int_release(*isr), 0);
    EXPECT_FALSE(gpio_int_active(*isr));
    ++installs[i];
  });
  for (int i = 0; i < 6; ++i) EXPECT_GT(installs[i], 0) << i;
}

TEST_F(ThreadStress, PwmStartAndStopFromSixThreads) {
  std::vector<int> starts(6, 0);
  on_six_threads_for(std::chrono::milliseconds(2500), [&](int i) {
    auto s = std::make_unique<GPIO_struct_t>();
    GPIO_SetStruct(*s, PWMSW, i, 22 + i, "stress", 0);
    pwm_SetStruct(*s, 0, 2000.0, 100, 10 + 10 * i);
    ASSERT_TRUE(GPIO_Setup(*s));
    if (starts[i] % 3 == 0) pwm_SetStruct(*s, 0, 1000.0, 100, 50);  // only asks it to end
    pwm_Stop(*s);
    ++starts[i];
  });
  for (int i = 0; i < 6; ++i) {
    EXPECT_GT(starts[i], 0) << i;
    EXPECT_FALSE(sim::pin_level(22 + i)) << i;
  }
}

// Each run's process ends while its threads still run; a fault or a sanitizer report
// shows in its status and standard error.
TEST(ThreadStressExit, MainReturnsUnderRunningThreads) {
  for (int run = 0; run < 200; ++run) {
    auto result = testing::run_child({PINWORK_EXIT_UNDER_THREADS}, {{"PINWORK_SIM", "pi2b"}});
    ASSERT_TRUE(WIFEXITED(result.status)) << "run " << run << ": " << result.err;
    ASSERT_EQ(WEXITSTATUS(result.status), 0) << "run " << run << ": " << result.err;
    ASSERT_EQ(result.err, "") << "run " << run;
  }
}

}  // namespace
}  // namespace pinwork
