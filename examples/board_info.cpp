// Prints what the library knows about the board it runs on.
#include <pinwork/pinwork.hpp>

int main() { pinwork::rpi_show_info(); }
