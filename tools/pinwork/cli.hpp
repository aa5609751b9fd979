#pragma once

// The `pinwork` command-line tool: one command line in, one exit status out.

#include <string>
#include <vector>

namespace pinwork::cli {

enum ExitStatus { kOk = 0, kFailed = 1, kUsage = 2 };

/// Runs one command line (the arguments after the program name) and returns its status.
int run(const std::vector<std::string>& args);

/// The names of all subcommands, in the order --help lists them.
std::vector<std::string> subcommand_names();

/// The board main.cpp switched to before the library started (nullptr: none), so that
/// run() need not start the library a second time on it.
extern const char* early_board;

}  // namespace pinwork::cli
