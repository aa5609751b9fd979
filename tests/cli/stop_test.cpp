// Ctrl-C ends a command's waits instead of the process.
#include <gtest/gtest.h>

#include <csignal>

#include "stop.hpp"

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
  EXPECT_FALSE(wait_or_stop(1ms));
}
