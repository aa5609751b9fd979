// Interrupts through the simulated kernel's GPIO character device: which interface an
// install takes, the request it makes, and events the service reads in one batch.
#include <atomic>
#include <mutex>
#include <vector>

#include "bus/bus_log.hpp"
#include "bus/interrupt_fixture.hpp"

namespace pinwork::irqtest {
namespace {

using testing_bus::logged;

int32_t quiet_isr(int32_t) { return 0; }

class InterruptChardev : public InterruptTest {
 protected:
  void SetUp() override {
    InterruptTest::SetUp();
    sim::set_missing("/dev/gpiochip0", false);
    LOG_SaveLevel();
    LOG_SetLevel(LOG_All);
  }
  void TearDown() override { LOG_RestoreLevel(); }
};

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& each : lines)
    if (each == line) return true;
  return false;
}

// The character device first; sysfs where it cannot serve and the caller allows it.
TEST_F(InterruptChardev, InterfaceTakenAndWhyIsLogged) {
  struct Case {
    const char* name;
    bool chip_present;
    t_int_via via;
    uint32_t debounce_us;
    int32_t result;
    t_int_path path;
    const char* log_line;
  };
  const Case cases[] = {
      {"chip there", true, INT_VIA_ANY, 0, 0, INT_PATH_CHARDEV,
       "DBG gpio_set_int: GPIO20 through the GPIO character device"},
      {"sysfs asked for", true, INT_VIA_SYSFS, 0, 0, INT_PATH_SYSFS,
       "DBG gpio_set_int: GPIO20 through sysfs"},
      {"no chip: fallback", false, INT_VIA_ANY, 0, 0, INT_PATH_SYSFS,
       "DBG gpio_set_int: GPIO20: no GPIO character device line (No such file or directory), "
       "trying sysfs"},
      {"no chip: chardev only", false, INT_VIA_CHARDEV, 0, -1, INT_PATH_NONE,
       "ERR gpio_set_int: GPIO20: the GPIO character device refused the line: No such file or "
       "directory"},
      {"debounce without chip", false, INT_VIA_ANY, 1000, -1, INT_PATH_NONE,
       "ERR gpio_set_int: GPIO20: a debounce period needs the GPIO character device"},
      {"debounce with chip", true, INT_VIA_ANY, 1000, 0, INT_PATH_CHARDEV,
       "DBG gpio_set_int: GPIO20 through the GPIO character device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::set_missing("/dev/gpiochip0", !c.chip_present);
    CapturedStdout out;
    int_options_t options;
    options.via = c.via;
    options.debounce_us = c.debounce_us;
    isr_t isr;
    int32_t result = 0;
    const auto lines = logged([&] { result = gpio_set_int_with(isr, 20, quiet_isr, options); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(isr.int_path, c.path);
    EXPECT_TRUE(has_line(lines, c.log_line)) << ::testing::PrintToString(lines);
    gpio_int_release(isr);
    EXPECT_EQ(isr.int_path, INT_PATH_NONE);
  }
  sim::set_missing("/dev/gpiochip0", false);
}

// The bias is part of the request on the character device and goes through the pull
// registers on sysfs; either way the pin ends with the pull asked for.
TEST_F(InterruptChardev, BiasReachesThePin) {
  struct Case {
    t_int_bias bias;
    uint32_t pull;  // the pull register code: 0 off, 1 down, 2 up
  };
  for (t_int_via via : {INT_VIA_CHARDEV, INT_VIA_SYSFS}) {
    for (const Case& c :
         {Case{INT_BIAS_PULL_UP, 2}, Case{INT_BIAS_PULL_DOWN, 1}, Case{INT_BIAS_DISABLED, 0}}) {
      SCOPED_TRACE(::testing::Message() << "via " << via << " bias " << c.bias);
      gpio_set_PULLUPORDOWN(21, true, c.pull != 2);  // something else first
      CapturedStdout out;
      int_options_t options;
      options.via = via;
      options.bias = c.bias;
      isr_t isr;
      ASSERT_EQ(gpio_set_int_with(isr, 21, quiet_isr, options), 0);
      EXPECT_EQ(sim::pin_pull(21), c.pull);
      gpio_int_release(isr);
    }
  }
}

// The routine holds the service thread on its first edge while more edges come; the
// kernel keeps 16 of them. Once the routine returns, every kept event is counted and
// served in order, and the dropped ones are counted as lost and logged once.
std::mutex g_hold;
std::mutex g_seqnos_mutex;
std::vector<uint32_t> g_seqnos;
isr_t* g_record = nullptr;

int32_t held_isr(int32_t) {
  {
    std::lock_guard lock(g_seqnos_mutex);
    g_seqnos.push_back(g_record->edge_seqno);
  }
  std::lock_guard wait_here(g_hold);
  return 0;
}

std::vector<uint32_t> seqnos_seen() {
  std::lock_guard lock(g_seqnos_mutex);
  return g_seqnos;
}

TEST_F(InterruptChardev, EventsReadTogetherAreEachServedAndOverflowIsCounted) {
  CapturedStdout out;
  isr_t isr;
  g_record = &isr;
  {
    std::lock_guard lock(g_seqnos_mutex);
    g_seqnos.clear();
  }
  int_options_t options;
  options.via = INT_VIA_CHARDEV;
  sim::set_input(22, false);
  ASSERT_EQ(gpio_set_int_with(isr, 22, held_isr, options), 0);
  gpio_int_enable(isr);
  std::unique_lock hold(g_hold);
  sim::set_input(22, true);
  ASSERT_TRUE(eventually([&] { return load(isr.busy_cnt) == 1; }));
  const auto lines = logged([&] {
    for (int n = 0; n < 30; ++n) {
      sim::set_input(22, false);
      sim::set_input(22, true);
    }
    hold.unlock();
    ASSERT_TRUE(eventually([&] { return seqnos_seen().size() == 17; }));
  });
  // 1 served at once, 16 kept, 14 dropped: 31 edges in all.
  EXPECT_EQ(load(isr.int_cnt_raw), 17u);
  EXPECT_EQ(load(isr.int_cnt_lost), 14u);
  EXPECT_EQ(load(isr.int_cnt_raw) + load(isr.int_cnt_lost), 31u);
  const std::vector<uint32_t> seqnos = seqnos_seen();
  ASSERT_EQ(seqnos.size(), 17u);
  for (size_t i = 1; i < seqnos.size(); ++i) EXPECT_GT(seqnos[i], seqnos[i - 1]);
  EXPECT_EQ(seqnos.back(), 31u);
  size_t overflow_lines = 0;
  for (const auto& line : lines)
    overflow_lines += line.find("the kernel dropped") != std::string::npos;
  EXPECT_EQ(overflow_lines, 1u);
  gpio_int_release(isr);
}

}  // namespace
}  // namespace pinwork::irqtest
