#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <pinwork/sim.hpp>
#include <string>
#include <vector>

namespace pinwork {
namespace {

// The names in the first column of the README's table of simulated boards.
std::vector<std::string> readme_board_names() {
  std::ifstream readme(PINWORK_SOURCE_DIR "/README.md");
  std::vector<std::string> names;
  bool in_table = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("| `PINWORK_SIM` |")) {
      in_table = true;
    } else if (in_table && !line.starts_with("|")) {
      break;
    } else if (in_table && line.starts_with("| `")) {
      const auto end = line.find('`', 3);
      names.push_back(line.substr(3, end - 3));
    }
  }
  return names;
}

// The README groups the boards by family; the library lists them sorted.
TEST(BoardLists, ReadmeTableNamesEverySimulatedBoard) {
  std::vector<std::string> expected = sim::board_names();
  expected.push_back("custom:HW:REV");
  std::vector<std::string> listed = readme_board_names();
  std::ranges::sort(expected);
  std::ranges::sort(listed);
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace pinwork
