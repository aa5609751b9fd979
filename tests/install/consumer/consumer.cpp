// A program built against an installed pinwork: prints what the library found at its
// start. Linked with the static archive it proves the start still runs before main.
#include <pinwork/pinwork.hpp>

int main() {
  pinwork::rpi_show_info();
  return pinwork::board_supported() ? 0 : 1;
}
