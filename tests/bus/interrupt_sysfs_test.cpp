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
      {"/sys/class/gpio/gpio20/edge", "both", -1},  // no interrupt on an output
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
  // Line 13 ends in a blank.
  const std::string expected =
      "#!/bin/bash\n"
      "# script was automatically created. Do not edit\n"
      "# usage e.g.:\n"
      "# usage e.g.: " +
      path +
      " 22 in rising\n"
      "# usage e.g.: " +
      path +
      " 22 stop\n"
      "#\n"
      "logf=/tmp/gpio_script.log\n"
      "path=/sys/class/gpio\n"
      "gpionum=$1\n"
      "direction=$2\n"
      "edgetype=$3\n"
      "if ([ \"$gpionum\" ==   \"\"       ] || [ \"$direction\" == \"\"        ]) ||\n"
      "   ([ \"$direction\" != \"in\"     ] && [ \"$direction\" != \"out\"     ]  && [ "
      "\"$direction\" != \"stop\" ]) || \n"
      "   ([ \"$edgetype\"  != \"rising\" ] && [ \"$edgetype\"  != \"falling\" ]  && [ "
      "\"$direction\" != \"stop\" ]) ; then\n"
      "  echo \"no valid parameter $1 $2 $3\"\n"
      "  echo \"$0 <gpionum> <[in|out|stop]> <[rising|falling]>\"\n"
      "  exit 1;\n"
      "fi\n"
      "#\n"
      "echo $0 $1 $2 $3 $4 $5 $6 $7 $8 $9 > $logf\n"
      "echo   $gpionum   > $path/unexport\n"
      "if ([ \"$direction\" == \"in\" ] || [ \"$direction\" == \"out\" ]); then\n"
      "  echo create gpio$gpionum $direction $edgetype >> $logf\n"
      "  echo $gpionum   > $path/export\n"
      "  echo $direction > $path/gpio$gpionum/direction\n"
      "  echo $edgetype  > $path/gpio$gpionum/edge\n"
      "#\n"
      "  echo  $path/gpio$gpionum/ >> $logf\n"
      "  ls -l $path/gpio$gpionum/ >> $logf\n"
      "fi\n"
      "#\n"
      "exit 0\n";
  EXPECT_EQ(file_text(path), expected);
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
