#pragma once

// The library starts before main and may log a line about the board it found. Whether
// that line matters is known only once the command line is parsed: a usage error, or a
// --sim given after the subcommand, makes it beside the point. So the program holds
// standard error during the start and decides afterwards.

namespace pinwork::cli {

/// Sends standard error into a holding buffer; called before the library starts.
void hold_start_lines();
/// Ends the holding: the held lines go to standard error when show is true and are
/// dropped otherwise. Does nothing when nothing is held.
void release_start_lines(bool show);

}  // namespace pinwork::cli
