#include "stop.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <pinwork/pinwork.hpp>

namespace pinwork::cli {

namespace {

std::atomic<bool> stopping{false};
// A pipe that a stop makes readable, so waits end at once instead of at their timeout.
// Its ends are atomic: a stop may come from a signal handler or another thread.
std::atomic<int> wake_read{-1};
std::atomic<int> wake_write{-1};
struct sigaction previous_int {};
struct sigaction previous_term {};

void write_wake() {
  char byte = 1;
  [[maybe_unused]] auto written = ::write(wake_write.load(), &byte, 1);
}

void ask_to_stop() {
  stopping.store(true);
  selftest_stop(true);
  write_wake();
}

extern "C" void on_signal(int signal) {
  // A second Ctrl-C ends a command that does not stop at once, the usual way.
  if (stopping.load()) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  ask_to_stop();
}

void drain_wake() {
  char bytes[16];
  while (::read(wake_read.load(), bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

StopRequest::StopRequest() {
  int ends[2];
  if (wake_read.load() < 0 && ::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    wake_write.store(ends[1]);
    wake_read.store(ends[0]);
  }
  drain_wake();
  stopping.store(false);
  selftest_stop(false);
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_int);
  sigaction(SIGTERM, &action, &previous_term);
}

StopRequest::~StopRequest() {
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
}

bool stop_requested() { return stopping.load(); }

void request_stop() { ask_to_stop(); }

bool wait_or_stop(std::chrono::milliseconds time) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + time;
  while (!stopping.load()) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd wake{wake_read.load(), POLLIN, 0};
    ::poll(&wake, 1, static_cast<int>(left.count()));
  }
  return true;
}

ExitStatus ran_in_full(const std::string& command, const std::string& what) {
  if (!stop_requested()) return kOk;
  std::cerr << "pinwork " << command << ": stopped before " << what << '\n';
  return kFailed;
}

ExitStatus held_in_full(const std::string& command, double seconds) {
  return seconds > 0 ? ran_in_full(command, "the --for time was up") : kOk;
}

}  // namespace pinwork::cli
