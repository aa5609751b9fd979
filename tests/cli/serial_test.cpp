// pty: a program writing to the link is heard.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <pinwork/pinwork.hpp>
#include <thread>

#include "cli.hpp"
#include "run_cli.hpp"

using namespace pinwork;

TEST(CliPty, PrintsTheLinesWrittenToTheLink) {
  auto dir = std::filesystem::temp_directory_path() / ("pinwork-pty-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string link = (dir / "device").string();
  std::thread writer([&link] {
    // The link appears once the command has opened the pair.
    for (int tries = 0; tries < 200 && !std::filesystem::exists(link); ++tries)
      wait_milliseconds(10);
    int fd = ::open(link.c_str(), O_WRONLY | O_NOCTTY);
    if (fd < 0) return;
    [[maybe_unused]] auto written = ::write(fd, "hello\nworld\n", 12);
    wait_milliseconds(300);
    ::close(fd);
  });
  auto result = run_cli({"pty", link, "--for", "1"});
  writer.join();
  std::filesystem::remove_all(dir);
  EXPECT_EQ(result.status, cli::kOk) << result.err;
  EXPECT_NE(result.out.find("Received: hello\nReceived: world\n"), std::string::npos) << result.out;
  EXPECT_EQ(run_cli({"pty"}).status, cli::kUsage);
}

// The tool never lets the link replace a file or a directory, and reports a link that
// was not made.
TEST(CliPty, RefusesALinkPathThatIsNotALink) {
  auto dir =
      std::filesystem::temp_directory_path() / ("pinwork-pty-keep-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "folder");
  const std::string file = (dir / "file").string();
  { std::ofstream(file) << "keep"; }
  for (const std::string& link : {file, (dir / "folder").string()}) {
    SCOPED_TRACE(link);
    auto result = run_cli({"pty", link, "--for", "0.1"});
    EXPECT_EQ(result.status, cli::kFailed);
    EXPECT_EQ(result.err, "pinwork pty: " + link + " exists and is not a symbolic link\n");
    EXPECT_EQ(result.out, "");
  }
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
  std::filesystem::remove_all(dir);
}
