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

// A command with a set length (a time, a count, a text, a self-test that ends) that a
// stop cuts short fails with a line saying so, so that a script can tell it from a whole
// run; one that runs until stopped ends normally on a stop.
TEST(CliStop, CutShortCommandsFailAndEndlessOnesEndNormally) {
  const std::string link = testing::TempDir() + "pinwork-stop-pty";
  struct Case {
    std::vector<std::string> args;
    std::string err;  // empty: ends normally
  };
  const Case cases[] = {
      {{"morse", "SOS", "SOS", "--speed", "1"},
       "pinwork morse: stopped before the text was keyed in full\n"},
      {{"socket", "elro", "1000110000", "on"},
       "pinwork socket: stopped before the telegram was sent in full\n"},
      {{"blink", "--times", "1000"}, "pinwork blink: stopped before the last blink\n"},
      {{"pid-demo"}, "pinwork pid-demo: stopped before the last step\n"},
      {{"toggle", "17", "4000000000"}, "pinwork toggle: stopped before the last cycle\n"},
      {{"int-test", "22"}, "pinwork int-test: stopped before the self-test ended\n"},
      {{"test", "int"}, "pinwork test: stopped before the self-test ended\n"},
      {{"piface", "test", "relay"}, "pinwork piface test: stopped before the self-test ended\n"},
      {{"watch", "23", "--for", "600"}, "pinwork watch: stopped before the --for time was up\n"},
      {{"pwm", "17", "--for", "600"}, "pinwork pwm: stopped before the --for time was up\n"},
      {{"servo", "15", "0", "--for", "600"},
       "pinwork servo: stopped before the --for time was up\n"},
      {{"encoder", "--for", "600"}, "pinwork encoder: stopped before the --for time was up\n"},
      {{"pty", link, "--for", "600"}, "pinwork pty: stopped before the --for time was up\n"},
      {{"watch", "23"}, ""},
      {{"pwm", "17"}, ""},
      {{"pty", link}, ""},
      {{"test", "servo"}, ""},
      {{"piface", "test", "led"}, ""},
  };
  pinwork::sim::piface_attach();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto result = run_until_stopped(c.args);
    EXPECT_EQ(result.status, c.err.empty() ? kOk : kFailed) << result.err;
    // Before the line, the library may have logged why a step was broken off.
    if (c.err.empty())
      EXPECT_EQ(result.err.find("stopped before"), std::string::npos) << result.err;
    else
      EXPECT_TRUE(result.err.ends_with(c.err)) << result.err;
  }
  pinwork::sim::restart("pi2b");
}

// The library's endless PID self-test, and the 35 s Morse one, return once the command is
// asked to stop. The request is repeated, since the command withdraws any request made
// before it started.
TEST(CliStop, SelfTestsFinishOnAStop) {
  struct Case {
    const char* name;
    std::string first_output;
    int status;  // the endless one ends normally, the cut-short sentence fails
  };
  const Case cases[] = {{"pid", "PID_Test2 Kp:1.10 Ki:0.20 Kd:0.10\n", kOk},
                        {"morse", "Morse: Hello this is a Morse Test.\n", kFailed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pinwork::sim::clear_edges();
    auto result = run_until_stopped({"test", c.name});
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out.rfind(c.first_output, 0), 0u) << result.out;
    // A stop ends the Morse sentence within its first mark; the whole one keys over
    // sixty. The LED's own set-up adds a few edges.
    EXPECT_LT(pinwork::sim::edges(pinwork::rpi_status_led()).size(), 10u);
  }
}
