#include <cstdlib>
#include <cstring>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "cli.hpp"

namespace {

// Runs before the library's own start: the library comes from the static archive, and a
// constructor with a priority runs before those without one in the same executable. So
// `--sim BOARD` chooses the board the library starts on, and on a laptop the host's
// "not supported" line never appears. Only the global options before the subcommand
// are looked at; the full parse in main() checks everything again.
[[gnu::constructor(101)]] void choose_board_before_start(int argc, char** argv, char**) {
  const char* name = nullptr;
  for (int i = 1; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "--sim") == 0 && i + 1 < argc)
      name = argv[++i];
    else if (std::strncmp(argv[i], "--sim=", 6) == 0)
      name = argv[i] + 6;
    else if (std::strcmp(argv[i], "--log") == 0)
      ++i;
  }
  pinwork::sim::BoardFiles files;
  if (!name || !pinwork::sim::board_files(name, files)) return;
  setenv("PINWORK_SIM", name, 1);
  pinwork::cli::early_board = name;
}

}  // namespace

int main(int argc, char** argv) {
  int status = pinwork::cli::run({argv + 1, argv + argc});
  // The status already tells a failure; keep the library's exit from logging it again,
  // unless the user asked for a more talkative log.
  if (status != pinwork::cli::kOk && pinwork::LOG_GetLevel() >= pinwork::Log_WARNING)
    pinwork::LOG_SetLevel(pinwork::Log_URGENT);
  return status;
}
