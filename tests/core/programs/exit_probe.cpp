// A program that uses nothing of the library but its header, so that its standard error
// shows exactly what the library's start and exit write.
//   exit_probe CODE [exit|return] [urgent] [info]
#include <cstdlib>
#include <pinwork/pinwork.hpp>
#include <string>

int main(int argc, char** argv) {
  const int code = argc > 1 ? std::atoi(argv[1]) : 0;
  bool by_exit = false;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "exit") by_exit = true;
    if (option == "urgent") pinwork::LOG_SetLevel(pinwork::Log_URGENT);
    if (option == "info") pinwork::rpi_show_info();
  }
  if (by_exit) std::exit(code);
  return code;
}
