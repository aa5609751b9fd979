#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

namespace pinwork {
namespace {

// What each start answers when the system gives no thread: 0 when all three report the
// failure through their result, 1 when one claims success.
int starts_without_threads() {
  GPIO_struct_t pwm;
  GPIO_SetStruct(pwm, PWMSW, 1, 22, "no thread", 0);
  pwm_SetStruct(pwm, 0, 1000.0, 100, 50);
  const bool pwm_started = GPIO_Setup(pwm);
  isr_t isr;
  const bool service_started = gpio_set_int(isr, 20, nullptr, true, INPUT) == 0;
  GPIO_struct_t a, b, sw;
  GPIO_SetStruct(a, INPUT, 1, 23, "A", 0);
  GPIO_SetStruct(b, INPUT, 2, 24, "B", 0);
  GPIO_SetStruct(sw, INPUT, 3, -1, "no switch", 0);
  const bool encoder_started = ENC_RotEncInit(1, a, b, sw, true, 0, 100, 4);
  return pwm_started || service_started || encoder_started ? 1 : 0;
}

// A user that may own no process cannot get a thread either; no exception may leave the
// library then.
TEST(LibraryThreads, StartWithoutThreadsFailsThroughTheResult) {
  // Only root can give the child another user, the one whose process limit then binds.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch the child to another user";
  ASSERT_TRUE(sim::restart("pi2b"));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit none{0, 0};
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0 ||
        setrlimit(RLIMIT_NPROC, &none) != 0)
      _exit(3);
    try {
      _exit(starts_without_threads());
    } catch (...) {
      _exit(2);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a start claimed success, 2: it threw, 3: no set-up";
}

}  // namespace
}  // namespace pinwork
