#include <cstdlib>
#include <cstring>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "cli.hpp"
#include "start_lines.hpp"

namespace {

// Runs before the library's own start: the library comes from the static archive, and a
// constructor with a priority runs before those without one in the same executable. So
// `--sim BOARD`, wherever it stands, chooses the board the library starts on, and a
// laptop never starts on its own hardware first. The full parse in main() checks
// everything again; until then the start's lines are held (see start_lines.hpp).
[[gnu::constructor(101)]] void choose_board_before_start(int argc, char** argv, char**) {
  pinwork::cli::hold_start_lines();
  const char* name = nullptr;
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--sim") == 0 && i + 1 < argc)
      name = argv[++i];
    else if (std::strncmp(argv[i], "--sim=", 6) == 0)
      name = argv[i] + 6;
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
