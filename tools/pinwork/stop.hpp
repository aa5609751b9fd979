#pragma once

// Ctrl-C (and SIGTERM) while a command runs asks it to finish: its loops and the library's
// self-tests end at their next wait, the library's threads are stopped by the command as
// usual, and the process ends normally, so the library's exit runs too. A second Ctrl-C
// ends the process at once.

#include <chrono>
#include <string>

#include "cli.hpp"

namespace pinwork::cli {

/// Catches Ctrl-C and SIGTERM while it lives; the previous handlers come back afterwards.
class StopRequest {
 public:
  StopRequest();
  ~StopRequest();
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;
};

/// True once a stop was asked for during the current command.
bool stop_requested();
/// Asks the current command to stop, as Ctrl-C does.
void request_stop();
/// Waits for the given time; returns early, with true, when a stop is asked for.
bool wait_or_stop(std::chrono::milliseconds time);

/// The exit status of a command that ends by itself: a stop during it cut it short, which
/// fails with the line "pinwork COMMAND: stopped before WHAT", so that a script can tell
/// a broken-off run from a whole one.
ExitStatus ran_in_full(const std::string& command, const std::string& what);

/// The same for a command held for seconds; one held until stopped (0) ends normally.
ExitStatus held_in_full(const std::string& command, double seconds);

}  // namespace pinwork::cli
