#pragma once

// What a long-running command is doing and how long it has left: one status line on a
// terminal, rewritten in place; nothing when standard error is not a terminal.

#include <chrono>
#include <functional>
#include <string>

namespace pinwork::cli {

/// Keeps the command running until Ctrl-C, or for seconds when that is above 0, showing
/// what it does; true when it ran its full time.
bool hold(const std::string& what, double seconds);

/// The same, calling watch every period while it holds and once more before it returns,
/// so that a command can report what changed meanwhile.
bool hold(const std::string& what, double seconds, std::chrono::milliseconds period,
          const std::function<void()>& watch);

/// Like hold, also ending once finished answers true; it is asked every period.
bool hold_until(const std::string& what, double seconds, std::chrono::milliseconds period,
                const std::function<bool()>& finished);

/// Shows step of steps and the seconds left.
void show_progress(const std::string& what, int step, int steps, double seconds_left);

/// Ends the status line.
void end_progress();

/// Writes one line to standard output in a single piece, so a line that a library thread
/// prints at the same moment cannot land in the middle of it.
void say(const std::string& line);

}  // namespace pinwork::cli
