/*
 * Runs the interrupt self-test on its own thread on a simulated Pi 2 without the GPIO character
 * device. The test drives GPIO 22 high once the first pass is printed, waits for the routine's
 * output and the second pass, then sends a stop request and joins the thread. It then checks the
 * self-test's own lines, whose order and contents are fixed apart from thread ids, priorities and
 * timings.
 */
#include <regex>
#include <thread>

#include "bus/interrupt_fixture.hpp"

namespace pinwork::irqtest {
namespace {

class InterruptSelfTest : public InterruptTest {
 protected:
  // Withdraws the stop request, so the next self-test does not stop at once.
  void TearDown() override { selftest_stop(false); }
};

bool has_line_containing(const CapturedStdout& out, const std::string& part) {
  return out.text().find(part) != std::string::npos;
}

// Two passes with an edge on GPIO 22 between them, then a stop request: the second pass
// reports the routine's result. The service thread's own lines are left out here.
TEST_F(InterruptSelfTest, ReportsEachPassAndTheRoutinesResult) {
  CapturedStdout out;
  std::thread self_test(gpio_int_test);
  const bool first_pass = eventually([&] { return has_line_containing(out, "loopcnt:   1"); });
  if (first_pass) sim::set_input(22, true);
  // Each wait starts only if the previous one succeeded, so a failure still reaches the stop
  // request and the join instead of leaving the thread running.
  const bool served = first_pass && eventually([&] {
                        return out.count("my_isr fired for GPIO22 servicetime: 1ms") == 1;
                      });
  const bool second_pass =
      served && eventually([&] { return has_line_containing(out, "loopcnt:   2"); });
  selftest_stop(true);
  self_test.join();
  ASSERT_TRUE(second_pass);

  std::vector<std::string> own;
  for (const std::string& line : out.lines())
    if (line.starts_with("gpio_int_test") || line.starts_with("INT main") ||
        line.starts_with("doing nothing") || line.starts_with("int Disable"))
      own.push_back(line);
  ASSERT_EQ(own.size(), 6u) << out.text();
  EXPECT_EQ(own[0], "gpio_int_test: GPIO22 HWPin:15");
  EXPECT_EQ(own[1], "INT main start on GPIO22 loops: 30");
  const std::string pass = "doing nothing, waiting for an interrupt on GPIO22 loopcnt: ";
  // Thread ids and priorities vary from run to run, so these lines are matched as patterns.
  const std::string thread = " ThreadID: [1-9][0-9]* ThPrio: -?[0-9]+";
  EXPECT_TRUE(std::regex_match(own[2], std::regex(pass + "  1 int_cnt:   0" + thread))) << own[2];
  EXPECT_TRUE(std::regex_match(own[3], std::regex(pass + "  2 int_cnt:   1" + thread +
                                                  " result: 999 last service time: [0-9]+ms")))
      << own[3];
  EXPECT_EQ(own[4], "int Disable 22");
  EXPECT_EQ(own[5], "INT main end   on GPIO22");
  EXPECT_EQ(out.lines().back(), own[5]);  // the service thread ended before
}

}  // namespace
}  // namespace pinwork::irqtest
