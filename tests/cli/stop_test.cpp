// Ctrl-C ends a command's waits instead of the process.
#include "stop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <thread>

#include "cli.hpp"
#include "run_cli.hpp"

using namespace pinwork::cli;
using namespace std::chrono_literals;

TEST(CliStop, SignalEndsTheWaitAndHandlersComeBack) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  {
    StopRequest stop;
    EXPECT_FALSE(stop_requested());
    EXPECT_FALSE(wait_or_stop(5ms));
    std::raise(SIGINT);
    EXPECT_TRUE(stop_requested());
    EXPECT_TRUE(pinwork::selftest_stop_requested());
    // Would block for a minute if the signal had not woken it.
    EXPECT_TRUE(wait_or_stop(60s));
  }
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(CliStop, EachCommandStartsUnstopped) {
  {
    StopRequest stop;
    request_stop();
    EXPECT_TRUE(wait_or_stop(60s));
  }
  StopRequest next;
  EXPECT_FALSE(stop_requested());
  EXPECT_FALSE(pinwork::selftest_stop_requested());
  EXPECT_FALSE(wait_or_stop(1ms));
}

TEST(CliStop, SecondSignalEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        StopRequest stop;
        std::raise(SIGINT);
        std::raise(SIGINT);
      },
      testing::KilledBySignal(SIGINT), "");
}

// The library's endless PID self-test, and the 35 s Morse one, return once the command is
// asked to stop. The request is repeated, since the command withdraws any request made
// before it started.
TEST(CliStop, SelfTestsFinishOnAStop) {
  struct Case {
    const char* name;
    std::string first_output;
  };
  const Case cases[] = {{"pid", "PID_Test2 Kp:1.10 Ki:0.20 Kd:0.10\n"},
                        {"morse", "Morse: Hello this is a Morse Test.\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pinwork::sim::clear_edges();
    std::atomic<bool> returned{false};
    std::thread user([&] {
      while (!returned.load()) {
        request_stop();
        std::this_thread::sleep_for(20ms);
      }
    });
    auto result = run_cli({"test", c.name});
    returned.store(true);
    user.join();
    EXPECT_EQ(result.status, kOk) << result.err;
    EXPECT_EQ(result.out.rfind(c.first_output, 0), 0u) << result.out;
    // A stop ends the Morse sentence within its first mark; the whole one keys over
    // sixty. The LED's own set-up adds a few edges.
    EXPECT_LT(pinwork::sim::edges(pinwork::rpi_status_led()).size(), 10u);
  }
}
