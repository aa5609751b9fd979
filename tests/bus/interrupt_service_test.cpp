#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>

#include "bus/interrupt_fixture.hpp"

namespace pinwork::irqtest {
namespace {

std::atomic<int> g_routine_calls{0};

// The GPIO registers that enable a pin's edge detection, rising and falling.
constexpr uint32_t kRisingEnable = 19;
constexpr uint32_t kFallingEnable = 22;
constexpr uint32_t kGpioRegisterWords = 41;

bool edge_enabled(uint32_t first_word, unsigned gpio) {
  return (sim::register_word(sim::Area::gpio, first_word + gpio / 32) >> (gpio % 32)) & 1;
}

int32_t counting_isr(int32_t gpio) {
  g_routine_calls.fetch_add(1);
  return gpio * 10;
}

using InterruptInstall = InterruptTest;
using InterruptService = InterruptTest;
using InterruptRelease = InterruptTest;

TEST_F(InterruptInstall, WritesExportDirectionEdgeAndStartsThread) {
  struct Case {
    t_port_dir direction;
    bool rising;
    const char* direction_word;
    uint8_t function;
  };
  for (const Case& c : {Case{OUTPUT, true, "out", 1}, Case{INPUT, false, "in", 0},
                        Case{ALT0, true, "in", 0}, Case{PWMHW, true, "in", 0}}) {
    SCOPED_TRACE(c.direction_word);
    sim::clear_sysfs_gpio_writes();
    CapturedStdout out;
    isr_t isr;
    isr.gpio = 7;  // overwritten by the install
    ASSERT_EQ(gpio_set_int(isr, 20, counting_isr, c.rising, c.direction), 0);
    EXPECT_EQ(isr.gpio, 20);
    EXPECT_EQ(isr.rising_edge, c.rising);
    EXPECT_TRUE(gpio_int_active(isr));
    EXPECT_FALSE(isr.int_enable);
    EXPECT_EQ(isr.func_ptr, counting_isr);
    EXPECT_NE(isr.ThreadID, 0u);
    // An output is made one after its edge: the kernel refuses an edge on an output.
    std::vector<std::string> writes{
        "/sys/class/gpio/export 20", "/sys/class/gpio/gpio20/direction in",
        std::string("/sys/class/gpio/gpio20/edge ") + (c.rising ? "rising" : "falling")};
    if (c.function == 1) writes.push_back("/sys/class/gpio/gpio20/direction out");
    EXPECT_EQ(sim::sysfs_gpio_writes(), writes);
    EXPECT_EQ(gpio_get_FSEL(20), c.function);
    EXPECT_EQ(edge_enabled(kRisingEnable, 20), c.rising);
    EXPECT_EQ(edge_enabled(kFallingEnable, 20), !c.rising);
    ASSERT_TRUE(eventually([&] { return out.count("isr_handler running for GPIO20") == 1; }));
    gpio_int_release(isr);
    EXPECT_FALSE(edge_enabled(kRisingEnable, 20));
    EXPECT_FALSE(edge_enabled(kFallingEnable, 20));
    const auto lines = out.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "gpio_OpenFile");
    EXPECT_EQ(lines[1], "Int routine installed for GPIO20");
    EXPECT_EQ(out.count("## 20"), 1u);
  }
}

// A negative number stops at once; one above the SoC's pins fails like a pin without a
// value file. Neither touches a register or a sysfs file.
TEST_F(InterruptInstall, RefusesPinsOutsideTheSoc) {
  const std::vector<std::string> negative{"gpio_set_int error -1"};
  struct Case {
    int32_t gpio;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {-1, negative},
      {-53, negative},
      {54, {"gpio_OpenFile", "Could not install INT for GPIO54", "gpio_set_int error -1"}},
      {1000, {"gpio_OpenFile", "Could not install INT for GPIO1000", "gpio_set_int error -1"}},
  };
  std::vector<uint32_t> registers;
  for (uint32_t word = 0; word < kGpioRegisterWords; ++word)
    registers.push_back(sim::register_word(sim::Area::gpio, word));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gpio);
    CapturedStdout out;
    isr_t isr;
    EXPECT_EQ(gpio_set_int(isr, c.gpio, counting_isr, true, OUTPUT), -1);
    EXPECT_EQ(out.lines(), c.lines);
    EXPECT_FALSE(gpio_int_active(isr));
    EXPECT_EQ(isr.ThreadID, 0u);
    EXPECT_EQ(gpio_int_release(isr), 0);
    for (uint32_t word = 0; word < kGpioRegisterWords; ++word)
      EXPECT_EQ(sim::register_word(sim::Area::gpio, word), registers[word]) << "word " << word;
  }
  EXPECT_TRUE(sim::sysfs_gpio_writes().empty());
}

TEST_F(InterruptInstall, MissingValueFileFailsAndReleaseLeavesSysfsAlone) {
  sim::set_missing("/sys/class/gpio/gpio20/value", true);
  CapturedStdout out;
  isr_t isr;
  EXPECT_EQ(gpio_set_int(isr, 20, counting_isr, true, OUTPUT), -1);
  EXPECT_EQ(out.lines(),
            (std::vector<std::string>{"gpio_OpenFile", "Could not install INT for GPIO20",
                                      "gpio_set_int error -1"}));
  EXPECT_EQ(isr.fd, -1);
  EXPECT_EQ(isr.ThreadID, 0u);
  EXPECT_TRUE(edge_enabled(kRisingEnable, 20));  // the failed install leaves it on
  sim::clear_sysfs_gpio_writes();
  EXPECT_EQ(gpio_int_release(isr), 0);
  EXPECT_FALSE(edge_enabled(kRisingEnable, 20));
  EXPECT_EQ(gpio_int_release(isr), 0);
  EXPECT_TRUE(sim::sysfs_gpio_writes().empty());
}

TEST_F(InterruptInstall, AlreadyExportedPinKeepsItsSettings) {
  ASSERT_EQ(gpio_sysfs_write("/sys/class/gpio/export", "21"), 0);
  sim::clear_sysfs_gpio_writes();
  CapturedStdout out;
  isr_t isr;
  EXPECT_EQ(gpio_set_int(isr, 21, counting_isr, true, OUTPUT), 0);
  // The export write fails, so neither direction nor edge is written.
  EXPECT_EQ(sim::sysfs_gpio_writes(), std::vector<std::string>{"/sys/class/gpio/export 21"});
  gpio_int_release(isr);
}

TEST_F(InterruptInstall, ShiftedChipBaseNumbersSysfsButNotTheRoutine) {
  sim::set_sysfs_gpio_base(512);
  CapturedStdout out;
  isr_t isr;
  g_routine_calls = 0;
  ASSERT_EQ(gpio_set_int(isr, 20, counting_isr, true, OUTPUT), 0);
  EXPECT_EQ(sim::sysfs_gpio_writes(),
            (std::vector<std::string>{
                "/sys/class/gpio/export 532", "/sys/class/gpio/gpio532/direction in",
                "/sys/class/gpio/gpio532/edge rising", "/sys/class/gpio/gpio532/direction out"}));
  gpio_int_enable(isr);
  gpio_write_pin(20, true);
  // The count goes up as the routine is entered; its result is stored when it returns.
  ASSERT_TRUE(eventually([&] { return load(isr.rslt) == 200; }));
  EXPECT_EQ(load(isr.int_cnt), 1u);
  gpio_int_disable(isr);
  gpio_int_release(isr);
  EXPECT_EQ(sim::sysfs_gpio_writes().back(), "/sys/class/gpio/unexport 532");
  EXPECT_EQ(out.count("int Disable 20"), 1u);
}

TEST_F(InterruptService, CountsEdgesWhileDisabledWithoutCallingTheRoutine) {
  CapturedStdout out;
  isr_t isr;
  g_routine_calls = 0;
  ASSERT_EQ(gpio_set_int(isr, 20, counting_isr, true, OUTPUT), 0);
  for (int i = 0; i < 3; ++i) {
    gpio_write_pin(20, true);
    ASSERT_TRUE(eventually([&] { return load(isr.int_cnt_raw) == uint32_t(i + 1); }));
    gpio_write_pin(20, false);
  }
  gpio_int_enable(isr);
  gpio_write_pin(20, true);
  ASSERT_TRUE(eventually([&] { return load(isr.rslt) == 200; }));
  EXPECT_EQ(load(isr.int_cnt), 1u);
  EXPECT_EQ(load(isr.int_cnt_raw), 4u);
  gpio_write_pin(20, false);  // a falling edge is not watched
  gpio_int_disable(isr);
  gpio_write_pin(20, true);
  ASSERT_TRUE(eventually([&] { return load(isr.int_cnt_raw) == 5; }));
  gpio_int_release(isr);
  EXPECT_EQ(load(isr.int_cnt), 1u);
  EXPECT_EQ(g_routine_calls.load(), 1);
  EXPECT_EQ(load(isr.busy_cnt), 0);
}

TEST_F(InterruptService, FallingEdgeCallsOnlyOnTheWayDown) {
  isr_t isr;
  g_routine_calls = 0;
  CapturedStdout out;
  ASSERT_EQ(gpio_set_int(isr, 5, counting_isr, false, OUTPUT), 0);
  gpio_int_enable(isr);
  gpio_write_pin(5, true);
  gpio_write_pin(5, false);
  ASSERT_TRUE(eventually([&] { return load(isr.int_cnt) == 1; }));
  gpio_write_pin(5, true);
  gpio_write_pin(5, false);
  ASSERT_TRUE(eventually([&] { return load(isr.int_cnt) == 2; }));
  gpio_int_release(isr);
  EXPECT_EQ(load(isr.int_cnt_raw), 2u);
}

TEST_F(InterruptService, InputDrivenFromOutsideInterruptsLikeAStore) {
  CapturedStdout out;
  isr_t isr;
  ASSERT_EQ(gpio_set_int(isr, 22, counting_isr, true, INPUT), 0);
  EXPECT_EQ(sim::pin_function(22), 0u);
  gpio_int_enable(isr);
  sim::set_input(22, true);
  // The count goes up as the routine is entered; its result is stored when it returns.
  ASSERT_TRUE(eventually([&] { return load(isr.rslt) == 220; }));
  EXPECT_EQ(load(isr.int_cnt), 1u);
  sim::set_input(22, false);
  gpio_write_pin(22, true);  // an input ignores its output latch
  sim::set_input(22, true);
  ASSERT_TRUE(eventually([&] { return load(isr.int_cnt) == 2; }));
  gpio_int_release(isr);
  EXPECT_EQ(load(isr.int_cnt_raw), 2u);
}

TEST_F(InterruptService, EmptyRoutineRunsTheDummy) {
  CapturedStdout out;
  isr_t isr;
  ASSERT_EQ(gpio_set_int(isr, 20, nullptr, true, OUTPUT), 0);
  EXPECT_EQ(out.count("Int routine installed for GPIO20"), 0u);
  EXPECT_EQ(isr.func_ptr, pinwork_Dummy_INT);
  gpio_int_enable(isr);
  gpio_write_pin(20, true);
  ASSERT_TRUE(eventually([&] { return load(isr.int_cnt) == 1; }));
  gpio_int_release(isr);
  EXPECT_EQ(isr.rslt, -1);
  EXPECT_EQ(out.count("pinwork_Dummy_INT fired for GPIO20"), 1u);
}

TEST_F(InterruptService, ReportsATypedByte) {
  StdinPipe typed;
  CapturedStdout out;
  isr_t isr;
  ASSERT_EQ(gpio_set_int(isr, 20, counting_isr, true, OUTPUT), 0);
  ASSERT_TRUE(typed.type("\nA"));
  EXPECT_TRUE(eventually([&] { return out.count("poll() stdin read 0x41") == 1; }));
  EXPECT_EQ(out.count("poll() stdin read 0x0A"), 1u);
  gpio_int_release(isr);
}

// At end of file (a null device, a closed descriptor, a hung-up pipe) standard input
// is no longer watched: the thread blocks, so its poll times out, and edges still come.
TEST_F(InterruptService, StandardInputAtEndOfFileIsDropped) {
  enum class Stdin { null_device, closed, hung_up };
  for (Stdin kind : {Stdin::null_device, Stdin::closed, Stdin::hung_up}) {
    SCOPED_TRACE(static_cast<int>(kind));
    CapturedStdout out;
    const int saved_stdin = ::dup(STDIN_FILENO);
    if (kind == Stdin::null_device) {
      int null = ::open("/dev/null", O_RDONLY);
      ::dup2(null, STDIN_FILENO);
      ::close(null);
    } else if (kind == Stdin::closed) {
      ::close(STDIN_FILENO);
    } else {
      int pipe_fds[2];
      ASSERT_EQ(::pipe(pipe_fds), 0);
      ::dup2(pipe_fds[0], STDIN_FILENO);
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
    }
    // With descriptor 0 closed, the first record's value file takes its number; the
    // second record's thread must not read that file as standard input.
    isr_t first, isr;
    g_routine_calls = 0;
    ASSERT_EQ(gpio_set_int(first, 21, counting_isr, true, OUTPUT), 0);
    ASSERT_EQ(gpio_set_int(isr, 20, counting_isr, true, OUTPUT), 0);
    gpio_int_enable(first);
    gpio_int_enable(isr);
    EXPECT_TRUE(eventually([&] { return out.count("poll() timeout.") >= 2; }));
    for (int gpio : {21, 20}) gpio_write_pin(gpio, true);
    EXPECT_TRUE(eventually([&] { return load(isr.int_cnt) == 1 && load(first.int_cnt) == 1; }));
    for (int gpio : {21, 20}) gpio_write_pin(gpio, false);
    gpio_int_release(isr);
    gpio_int_release(first);
    ::dup2(saved_stdin, STDIN_FILENO);
    ::close(saved_stdin);
    EXPECT_EQ(out.text().find("stdin read"), std::string::npos);
  }
}

TEST_F(InterruptService, LosingTheValueFileEndsTheThread) {
  CapturedStdout out;
  isr_t isr;
  ASSERT_EQ(gpio_set_int(isr, 20, counting_isr, true, OUTPUT), 0);
  // Someone else (the set-up script, say) unexports the pin under the thread.
  ASSERT_EQ(gpio_sysfs_write("/sys/class/gpio/unexport", "20"), 0);
  ASSERT_TRUE(eventually([&] { return out.count("read failed for interrupt") == 1; }));
  EXPECT_TRUE(gpio_int_active(isr));
  sim::clear_sysfs_gpio_writes();
  EXPECT_EQ(gpio_int_release(isr), 0);
  EXPECT_FALSE(gpio_int_active(isr));
  EXPECT_EQ(sim::sysfs_gpio_writes(), std::vector<std::string>{"/sys/class/gpio/unexport 20"});
}

TEST_F(InterruptService, ThreadAskedToStopBeforeItRunsLeavesAtOnce) {
  CapturedStdout out;
  isr_t isr;
  isr.gpio = 4;
  isr.run_flag = 0;
  EXPECT_EQ(isr_handler(&isr), 0);
  EXPECT_EQ(out.lines(), (std::vector<std::string>{"## 4", "exiting isr_handler (flag)"}));
}

TEST_F(InterruptRelease, EndsTheThreadBeforeReturning) {
  CapturedStdout out;
  isr_t isr;
  ASSERT_EQ(gpio_set_int(isr, 20, counting_isr, true, OUTPUT), 0);
  ASSERT_TRUE(eventually([&] { return out.count("isr_handler running for GPIO20") == 1; }));
  sim::clear_sysfs_gpio_writes();
  EXPECT_EQ(gpio_int_release(isr), 0);
  // Joined: the thread's last lines are there the moment the release returns.
  const auto lines = out.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "poll() timeout.");
  EXPECT_EQ(lines.back(), "exiting isr_handler (timeout)");
  EXPECT_FALSE(gpio_int_active(isr));
  EXPECT_EQ(isr.run_flag, 0);
  EXPECT_EQ(sim::sysfs_gpio_writes(), std::vector<std::string>{"/sys/class/gpio/unexport 20"});
  EXPECT_EQ(gpio_int_release(isr), 0);
  EXPECT_EQ(sim::sysfs_gpio_writes().size(), 1u);
  EXPECT_EQ(out.count("exiting isr_handler (timeout)"), 1u);

  // The record serves again after its release.
  ASSERT_EQ(gpio_set_int(isr, 20, counting_isr, true, OUTPUT), 0);
  gpio_int_enable(isr);
  gpio_write_pin(20, true);
  EXPECT_TRUE(eventually([&] { return load(isr.int_cnt) == 1; }));
  gpio_int_release(isr);
}

isr_t g_self_releasing;

int32_t releasing_isr(int32_t) { return gpio_int_release(g_self_releasing); }

TEST_F(InterruptRelease, RoutineMayReleaseItsOwnRecord) {
  CapturedStdout out;
  ASSERT_EQ(gpio_set_int(g_self_releasing, 20, releasing_isr, true, OUTPUT), 0);
  gpio_int_enable(g_self_releasing);
  gpio_write_pin(20, true);
  // The thread itself finishes the release once its loop has ended.
  ASSERT_TRUE(eventually([&] { return !gpio_int_active(g_self_releasing); }));
  EXPECT_EQ(out.count("exiting isr_handler (timeout)"), 1u);
  EXPECT_EQ(sim::sysfs_gpio_writes().back(), "/sys/class/gpio/unexport 20");
  ASSERT_TRUE(sim::restart("pi2b"));  // the exit joins the ended thread
}

isr_t g_reinstalling;

int32_t reinstalling_isr(int32_t gpio) {
  return gpio_set_int(g_reinstalling, gpio, reinstalling_isr, true, OUTPUT);
}

// The thread cannot stop and join itself: the install is refused and the record serves on.
TEST_F(InterruptRelease, RoutineCannotReinstallItsOwnRecord) {
  CapturedStdout out;
  ASSERT_EQ(gpio_set_int(g_reinstalling, 20, reinstalling_isr, true, OUTPUT), 0);
  gpio_int_enable(g_reinstalling);
  gpio_write_pin(20, true);
  ASSERT_TRUE(eventually([&] { return load(g_reinstalling.rslt) == -1; }));
  EXPECT_EQ(out.count("gpio_set_int error -1"), 1u);
  gpio_write_pin(20, false);
  gpio_write_pin(20, true);
  EXPECT_TRUE(eventually([&] { return load(g_reinstalling.int_cnt) == 2; }));
  EXPECT_EQ(gpio_int_release(g_reinstalling), 0);
  EXPECT_EQ(out.count("exiting isr_handler (timeout)"), 1u);
}

GPIO_struct_t g_routine_pwm;

int32_t pwm_stopping_isr(int32_t) {
  pwm_DefaultStruct(g_routine_pwm);
  std::printf("routine back\n");
  std::fflush(stdout);
  return 1;
}

// A PWM thread waits for nothing, so a routine waits for it like any other caller: the
// thread's END line comes before the routine goes on.
TEST_F(InterruptService, RoutineStoppingAPwmThreadWaitsForIt) {
  CapturedStdout out;
  GPIO_SetStruct(g_routine_pwm, PWMSW, 1, 22, "routine pwm", 0);
  pwm_SetStruct(g_routine_pwm, 0, 1000.0, 100, 50);
  ASSERT_TRUE(GPIO_Setup(g_routine_pwm));
  isr_t isr;
  ASSERT_EQ(gpio_set_int(isr, 20, pwm_stopping_isr, true, OUTPUT), 0);
  gpio_int_enable(isr);
  gpio_write_pin(20, true);
  ASSERT_TRUE(eventually([&] { return load(isr.rslt) == 1; }));
  const auto lines = out.lines();
  const auto end = std::find(lines.begin(), lines.end(), "pwm_SW_Thread: END of routine pwm");
  EXPECT_LT(end, std::find(lines.begin(), lines.end(), "routine back")) << out.text();
  gpio_int_release(isr);
}

isr_t g_crossed[2];
std::atomic<int> g_crossed_in{0};

// Each routine waits until both are running, then releases the other's record.
int32_t cross_releasing_isr(int32_t gpio) {
  g_crossed_in.fetch_add(1);
  eventually([] { return g_crossed_in.load() == 2; });
  return gpio_int_release(g_crossed[gpio == 20 ? 1 : 0]);
}

// Neither service thread waits for the other: each record's own thread finishes its
// release once its routine has returned.
TEST_F(InterruptRelease, RoutinesReleasingEachOthersRecordsBothEnd) {
  CapturedStdout out;
  g_crossed_in = 0;
  ASSERT_EQ(gpio_set_int(g_crossed[0], 20, cross_releasing_isr, true, OUTPUT), 0);
  ASSERT_EQ(gpio_set_int(g_crossed[1], 21, cross_releasing_isr, true, OUTPUT), 0);
  gpio_int_enable(g_crossed[0]);
  gpio_int_enable(g_crossed[1]);
  gpio_write_pin(20, true);
  gpio_write_pin(21, true);
  ASSERT_TRUE(
      eventually([] { return !gpio_int_active(g_crossed[0]) && !gpio_int_active(g_crossed[1]); }));
  EXPECT_TRUE(eventually([&] { return out.count("exiting isr_handler (timeout)") == 2; }));
  EXPECT_EQ(load(g_crossed[0].rslt) + load(g_crossed[1].rslt), 0);
  const auto writes = sim::sysfs_gpio_writes();
  for (const char* unexport : {"/sys/class/gpio/unexport 20", "/sys/class/gpio/unexport 21"})
    EXPECT_EQ(std::count(writes.begin(), writes.end(), unexport), 1) << unexport;
  ASSERT_TRUE(sim::restart("pi2b"));  // the exit joins both ended threads
}

size_t open_descriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

// Installing a record again closes the value file it had open instead of losing it.
TEST_F(InterruptInstall, ReinstallingKeepsNoOldValueFileOpen) {
  CapturedStdout out;
  isr_t isr;
  ASSERT_EQ(gpio_set_int(isr, 22, counting_isr, true, INPUT), 0);
  const size_t installed = open_descriptors();
  for (int i = 0; i < 50; ++i) ASSERT_EQ(gpio_set_int(isr, 22, counting_isr, true, INPUT), 0);
  EXPECT_EQ(open_descriptors(), installed);
  // The last install serves.
  gpio_int_enable(isr);
  sim::set_input(22, true);
  EXPECT_TRUE(eventually([&] { return load(isr.int_cnt) == 1; }));
  EXPECT_EQ(gpio_int_release(isr), 0);
}

// Both routines are held until both threads have entered them, the first time until the
// test lets them go, the second time until both are in. The second calls come from one
// poll each that also saw the typed byte, so both threads go on to read it.
std::atomic<int> g_rendezvous_calls{0};
std::atomic<bool> g_rendezvous_go{false};

int32_t rendezvous_isr(int32_t) {
  if (g_rendezvous_calls.fetch_add(1) < 2)
    eventually([] { return g_rendezvous_go.load(); });
  else
    eventually([] { return g_rendezvous_calls.load() == 4; });
  return 0;
}

// Every service thread watches standard input. A byte that two threads saw is read by one;
// the other must not wait in a read for a byte that never comes, out of a release's reach.
TEST_F(InterruptRelease, OneTypedByteLeavesEveryThreadReleasable) {
  StdinPipe typed;
  CapturedStdout out;
  g_rendezvous_calls = 0;
  g_rendezvous_go = false;
  isr_t first, second;
  ASSERT_EQ(gpio_set_int(first, 20, rendezvous_isr, true, OUTPUT), 0);
  ASSERT_EQ(gpio_set_int(second, 21, rendezvous_isr, true, OUTPUT), 0);
  gpio_int_enable(first);
  gpio_int_enable(second);
  gpio_write_pin(20, true);
  gpio_write_pin(21, true);
  ASSERT_TRUE(eventually([] { return g_rendezvous_calls.load() == 2; }));
  // While both routines run: the byte, and an edge for each thread's next poll.
  ASSERT_TRUE(typed.type("B"));
  for (int32_t gpio : {20, 21}) {
    gpio_write_pin(gpio, false);
    gpio_write_pin(gpio, true);
  }
  g_rendezvous_go = true;
  ASSERT_TRUE(eventually([&] { return out.count("poll() stdin read 0x42") == 1; }));
  auto released = std::async(std::launch::async, [&] {
    gpio_int_release(first);
    gpio_int_release(second);
  });
  const bool ended = released.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // A thread stuck in its read is freed by a second byte, so that a failure still ends.
  if (!ended) typed.type("\n");
  released.wait();
  EXPECT_TRUE(ended);
  EXPECT_EQ(out.count("poll() stdin read 0x42"), 1u);
  EXPECT_EQ(out.count("exiting isr_handler (timeout)"), 2u);
  EXPECT_EQ(load(first.int_cnt) + load(second.int_cnt), 4u);
}

TEST_F(InterruptRelease, LibraryExitStopsRunningThreads) {
  CapturedStdout out;
  isr_t first, second;
  ASSERT_EQ(gpio_set_int(first, 20, counting_isr, true, OUTPUT), 0);
  ASSERT_EQ(gpio_set_int(second, 21, counting_isr, true, OUTPUT), 0);
  ASSERT_TRUE(sim::restart("pi2b"));
  // A thread stopped before it reached its poll loop leaves through the flag check
  // instead: either way both threads end.
  EXPECT_EQ(out.count("exiting isr_handler (timeout)") + out.count("exiting isr_handler (flag)"),
            2u);
  // Released afterwards, as a window torn down late would do: nothing hangs.
  EXPECT_EQ(gpio_int_release(first), 0);
  EXPECT_EQ(gpio_int_release(second), 0);
}

}  // namespace
}  // namespace pinwork::irqtest
