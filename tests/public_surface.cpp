// Uses the library through the umbrella header alone.
#include <pinwork/pinwork.hpp>

int main() {
  pinwork::LOG_Line(pinwork::LOG_DEBUG, "public surface");
  return pinwork::board_supported() && pinwork::Num2Hex(255, 2) == "FF" ? 0 : 1;
}
