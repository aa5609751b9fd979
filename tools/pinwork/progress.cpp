#include "progress.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <mutex>

#include "stop.hpp"

namespace pinwork::cli {

namespace {

bool on_terminal() { return ::isatty(STDERR_FILENO) == 1; }

// The status line as shown, and the lock that keeps a said line and the status line
// from writing into each other (library threads say lines too).
struct Terminal {
  std::mutex lock;
  std::string status;
};

Terminal& terminal() {
  static auto* instance = new Terminal;
  return *instance;
}

constexpr const char* kClearLine = "\r\033[K";

void status_line(const std::string& text) {
  if (!on_terminal()) return;
  std::lock_guard<std::mutex> guard(terminal().lock);
  terminal().status = text;
  std::cerr << kClearLine << text << std::flush;
}

}  // namespace

bool hold(const std::string& what, double seconds) {
  return hold(what, seconds, std::chrono::seconds(1), [] {});
}

bool hold(const std::string& what, double seconds, std::chrono::milliseconds period,
          const std::function<void()>& watch) {
  return hold_until(what, seconds, period, [&watch] {
    watch();
    return false;
  });
}

bool hold_until(const std::string& what, double seconds, std::chrono::milliseconds period,
                const std::function<bool()>& finished) {
  using namespace std::chrono;
  const auto end = steady_clock::now() + duration_cast<milliseconds>(duration<double>(seconds));
  std::string shown;
  for (;;) {
    if (finished()) break;
    std::string status = what;
    milliseconds wait = period;
    if (seconds > 0) {
      auto left = duration_cast<milliseconds>(end - steady_clock::now());
      if (left.count() <= 0) break;
      status +=
          ", " + std::to_string(static_cast<int>(std::ceil(left.count() / 1000.0))) + " s left";
      wait = std::min(left, period);
    }
    status += " (Ctrl-C stops)";
    // A status line rewritten at every watch would flicker.
    if (status != shown) status_line(shown = status);
    if (wait_or_stop(wait)) {
      finished();
      break;
    }
  }
  end_progress();
  return !stop_requested();
}

void show_progress(const std::string& what, int step, int steps, double seconds_left) {
  status_line(what + " " + std::to_string(step) + "/" + std::to_string(steps) + ", " +
              std::to_string(static_cast<int>(std::ceil(seconds_left))) + " s left (Ctrl-C stops)");
}

void end_progress() { status_line(""); }

void say(const std::string& line) {
  if (!on_terminal()) {
    std::cout << line + '\n' << std::flush;
    return;
  }
  // The line takes the status line's place, and the status line comes back below it.
  std::lock_guard<std::mutex> guard(terminal().lock);
  std::cerr << kClearLine << std::flush;
  std::cout << line + '\n' << std::flush;
  std::cerr << terminal().status << std::flush;
}

}  // namespace pinwork::cli
