#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bus/interrupt_fixture.hpp"

namespace pinwork::irqtest {
namespace {

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/pinwork-irq-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

using SysfsWrite = ScratchDir;
using InterruptScript = ScratchDir;

TEST_F(SysfsWrite, LengthLimitAndResults) {
  const std::string path = dir_ + "/attribute";
  struct Case {
    size_t size;
    int32_t result;
    bool written;
  };
  for (const Case& c : {Case{1, 0, true}, Case{128, 0, true}, Case{129, -1, false}}) {
    SCOPED_TRACE(c.size);
    std::ofstream{path};
    const std::string data(c.size, 'x');
    EXPECT_EQ(gpio_sysfs_write(path, data), c.result);
    EXPECT_EQ(file_text(path), c.written ? data : "");
  }
  EXPECT_EQ(gpio_sysfs_write(dir_ + "/missing", "1"), -2);
  EXPECT_NE(::access((dir_ + "/missing").c_str(), F_OK), 0);  // nothing is created
}

TEST_F(SysfsWrite, KernelRulesOfTheSimulatedTree) {
  ASSERT_TRUE(sim::restart("pi2b"));
  struct Step {
    const char* path;
    const char* data;
    int32_t result;
  };
  const Step steps[] = {
      {"/sys/class/gpio/export", "20", 0},
      {"/sys/class/gpio/export", "20", -1},  // already exported
      {"/sys/class/gpio/export", "54", -1},
      {"/sys/class/gpio/export", "-1", -1},
      {"/sys/class/gpio/export", "twenty", -1},
      {"/sys/class/gpio/gpio20/direction", "sideways", -1},
      {"/sys/class/gpio/gpio20/direction", "out", 0},
      {"/sys/class/gpio/gpio20/edge", "both", 0},
      {"/sys/class/gpio/gpio20/edge", "up", -1},
      {"/sys/class/gpio/gpio20/value", "1", 0},
      {"/sys/class/gpio/gpio21/direction", "out", -2},  // not exported
      {"/sys/class/gpio/unexport", "21", -1},
      {"/sys/class/gpio/unexport", "20", 0},
      {"/sys/class/gpio/gpio20/direction", "in", -2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.path) + " " + step.data);
    EXPECT_EQ(gpio_sysfs_write(step.path, step.data), step.result);
    if (std::string(step.data) == "out") {
      EXPECT_EQ(gpio_get_FSEL(20), 1);
    }
  }
  EXPECT_TRUE(gpio_read_pin(20));  // the value write drove the output
}

TEST_F(InterruptScript, WritesTheThirtyTwoLinesExecutable) {
  const std::string path = dir_ + "/gpio_int_setup.sh";
  gpio_create_int_script(path);
  const std::string text = file_text(path);
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(lines[0], "#!/bin/bash");
  EXPECT_EQ(lines[3], "# usage e.g.: " + path + " 22 in rising");
  EXPECT_EQ(lines[4], "# usage e.g.: " + path + " 22 stop");
  EXPECT_EQ(lines[12], "   ([ \"$direction\" != \"in\"     ] && [ \"$direction\" != \"out\"     ]  && [ \"$direction\" != \"stop\" ]) || ");
  EXPECT_EQ(lines[20], "echo   $gpionum   > $path/unexport");
  EXPECT_EQ(lines[27], "  echo  $path/gpio$gpionum/ >> $logf");
  EXPECT_EQ(lines[31], "exit 0");
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  // It is a working script: without arguments it explains itself and fails.
  const std::string run = "bash " + path + " > " + dir_ + "/out.txt";
  EXPECT_EQ(WEXITSTATUS(std::system(run.c_str())), 1);
  EXPECT_EQ(file_text(dir_ + "/out.txt"),
            "no valid parameter   \n" + path + " <gpionum> <[in|out|stop]> <[rising|falling]>\n");
}

TEST_F(InterruptScript, ReplacesAPlantedLinkInsteadOfWritingThroughIt) {
  const std::string target = dir_ + "/victim";
  const std::string path = dir_ + "/gpio_int_setup.sh";
  std::ofstream(target) << "precious";
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  gpio_create_int_script(path);
  EXPECT_EQ(file_text(target), "precious");
  struct stat info;
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(InterruptScript, ReplacesALongerFile) {
  const std::string path = dir_ + "/gpio_int_setup.sh";
  std::ofstream(path) << std::string(10000, '#');
  gpio_create_int_script(path);
  const std::string text = file_text(path);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 32);
  EXPECT_EQ(text.find("##########"), std::string::npos);
}

TEST(InterruptScriptAtStart, SupportedBoardWritesTheScript) {
  ::unlink("/tmp/gpio_int_setup.sh");
  ASSERT_TRUE(sim::restart("pi1b"));
  struct stat info;
  ASSERT_EQ(::stat("/tmp/gpio_int_setup.sh", &info), 0);
  EXPECT_EQ(info.st_mode & 0111, 0111u);
}

}  // namespace
}  // namespace pinwork::irqtest
