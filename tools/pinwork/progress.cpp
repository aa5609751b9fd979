#include "progress.hpp"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <unistd.h>

#include "stop.hpp"

namespace pinwork::cli {

namespace {

bool on_terminal() { return ::isatty(STDERR_FILENO) == 1; }

void status_line(const std::string& text) {
  if (on_terminal()) std::cerr << "\r\033[K" << text << std::flush;
}

}  // namespace

bool hold(const std::string& what, double seconds) {
  using namespace std::chrono;
  if (seconds <= 0) {
    status_line(what + " (Ctrl-C stops)");
    while (!wait_or_stop(hours(1))) {
    }
    end_progress();
    return false;
  }
  const auto end = steady_clock::now() + duration_cast<milliseconds>(duration<double>(seconds));
  for (;;) {
    auto left = duration_cast<milliseconds>(end - steady_clock::now());
    if (left.count() <= 0) break;
    status_line(what + ", " + std::to_string(static_cast<int>(std::ceil(left.count() / 1000.0))) +
                " s left (Ctrl-C stops)");
    if (wait_or_stop(std::min(left, milliseconds(1000)))) break;
  }
  end_progress();
  return !stop_requested();
}

void show_progress(const std::string& what, int step, int steps, double seconds_left) {
  status_line(what + " " + std::to_string(step) + "/" + std::to_string(steps) + ", " +
              std::to_string(static_cast<int>(std::ceil(seconds_left))) + " s left (Ctrl-C stops)");
}

void end_progress() { status_line(""); }

void say(const std::string& line) { std::cout << line + '\n' << std::flush; }

}  // namespace pinwork::cli
