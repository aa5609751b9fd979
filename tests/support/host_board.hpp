#pragma once

// Whether the machine running the tests is itself a Raspberry Pi, read from the host's
// own files (never through the library), for tests that describe a machine that is not.

#include <fstream>
#include <sstream>
#include <string>

namespace pinwork::testing_support {

inline std::string host_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

inline bool host_is_board() {
  if (host_file("/proc/device-tree/model").rfind("Raspberry Pi", 0) == 0) return true;
  const std::string cpuinfo = host_file("/proc/cpuinfo");
  return cpuinfo.find("\nHardware\t: BCM27") != std::string::npos ||
         cpuinfo.find("\nHardware\t: BCM2835") != std::string::npos;
}

}  // namespace pinwork::testing_support

// Skips the current test on a board, where its premise does not hold.
#define SKIP_ON_BOARD()                            \
  if (::pinwork::testing_support::host_is_board()) \
  GTEST_SKIP() << "this machine is a Raspberry Pi; the test describes one that is not"
