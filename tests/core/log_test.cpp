/*
 * Checks the logging functions against captured standard error: level tags and the timestamped
 * prefix, the threshold filter, the shapes of single and multi-line output, the saved-level swap,
 * and whole lines under concurrent writers. The fixture sets and saves Log_WARNING before and
 * after each test. The current level and its saved copy therefore start and end in a known state,
 * whatever a test changes. Most expectations build a regex from kLogStamp, a space, the
 * three-letter tag and a space, so no test depends on the clock's value.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <pinwork/pinwork.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "support/text_lines.hpp"

namespace pinwork {
namespace {

using testing_support::kLogStamp;

class Logging : public ::testing::Test {
 protected:
  void SetUp() override {
    LOG_SetLevel(Log_WARNING);
    LOG_SaveLevel();
  }
  void TearDown() override {
    LOG_SetLevel(Log_WARNING);
    LOG_SaveLevel();
  }

  // Runs the given function with standard error captured and returns all it wrote. A plain
  // function pointer accepts only lambdas without captures, which is why callers pass their text
  // inline.
  static std::string captured(void (*write)()) {
    ::testing::internal::CaptureStderr();
    write();
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(Logging, TagsAndPrefix) {
  // The LOG_All and LOG_NONE ends and a value cast from 9 all tag as three spaces, so the prefix
  // keeps one width for any level.
  const std::pair<t_ErrorLevel, const char*> tags[] = {
      {LOG_All, "   "},    {LOG_DEBUG, "DBG"},   {LOG_INFO, "INF"},
      {Log_NOTICE, "SUC"}, {Log_WARNING, "WRN"}, {Log_ERROR, "ERR"},
      {Log_URGENT, "URG"}, {LOG_NONE, "   "},    {static_cast<t_ErrorLevel>(9), "   "},
  };
  for (const auto& [level, tag] : tags) {
    SCOPED_TRACE(level);
    EXPECT_EQ(LOG_LevelTag(level), tag);
    EXPECT_TRUE(std::regex_match(LOG_Prefix(level), std::regex(kLogStamp + " " + tag + " ")));
  }
  // The timestamp is the local date and time.
  auto local_stamp = [](std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text);
  };
  // Reading the clock before and after LOG_Prefix brackets the call, so a second boundary crossed
  // during it still matches one of the two stamps. The first 19 characters are exactly the width
  // of the strftime pattern.
  const std::time_t before = std::time(nullptr);
  const std::string stamp = LOG_Prefix(Log_ERROR).substr(0, 19);
  const std::time_t after = std::time(nullptr);
  EXPECT_TRUE(stamp == local_stamp(before) || stamp == local_stamp(after)) << stamp;
}

TEST_F(Logging, ThresholdComparesLevelValues) {
  // Every threshold and level pair in the range is tried, ends included. A line appears exactly
  // when the level is at least the threshold, so a LOG_NONE line is still printed at threshold
  // LOG_NONE.
  for (int threshold = LOG_All; threshold <= LOG_NONE; ++threshold) {
    for (int level = LOG_All; level <= LOG_NONE; ++level) {
      SCOPED_TRACE("threshold " + std::to_string(threshold) + " level " + std::to_string(level));
      LOG_SetLevel(static_cast<t_ErrorLevel>(threshold));
      ::testing::internal::CaptureStderr();
      LOG_Line(static_cast<t_ErrorLevel>(level), "text");
      const std::string err = ::testing::internal::GetCapturedStderr();
      if (level >= threshold)
        EXPECT_TRUE(std::regex_match(
            err, std::regex(kLogStamp + " " + LOG_LevelTag(static_cast<t_ErrorLevel>(level)) +
                            " text\n")))
            << err;
      else
        EXPECT_EQ(err, "");
    }
  }
}

TEST_F(Logging, LineShapes) {
  EXPECT_TRUE(std::regex_match(captured([] { LOG_Line(Log_WARNING, ""); }),
                               std::regex(kLogStamp + " WRN \n")));
  // Only the first physical line carries the prefix; the text is never escaped.
  EXPECT_TRUE(std::regex_match(captured([] { LOG_Line(Log_ERROR, "one\ntwo\t\x01"); }),
                               std::regex(kLogStamp + " ERR one\ntwo\t\x01\n")));
  // LOG_NONE prints at the default threshold with a blank tag, which leaves five spaces between
  // stamp and text.
  EXPECT_TRUE(std::regex_match(captured([] { LOG_Line(LOG_NONE, "x"); }),
                               std::regex(kLogStamp + "     x\n")));
  const std::string long_text(100000, 'y');
  ::testing::internal::CaptureStderr();
  LOG_Line(Log_ERROR, long_text);
  // 24 is the prefix width: the 19-character stamp, a space, the three-letter tag and a space. The
  // 1 is the closing newline, so all 100000 characters come out uncut.
  EXPECT_EQ(::testing::internal::GetCapturedStderr().size(), 24 + long_text.size() + 1);
  // LOG_Write leaves the line open for the next output.
  EXPECT_TRUE(std::regex_match(captured([] {
                                 LOG_Write(Log_ERROR, "part");
                                 // The info write is below the warning threshold and adds nothing,
                                 // so the following fputs continues the same open line.
                                 LOG_Write(LOG_INFO, "hidden");
                                 std::fputs(" rest\n", stderr);
                               }),
                               std::regex(kLogStamp + " ERR part rest\n")));
}

TEST_F(Logging, LinesEachGetTheirPrefix) {
  EXPECT_TRUE(std::regex_match(
      captured([] {
        // An empty element still gets its own prefixed line.
        LOG_Lines(Log_ERROR, {"a", "", "c"});
      }),
      std::regex(kLogStamp + " ERR a\n" + kLogStamp + " ERR \n" + kLogStamp + " ERR c\n")));
  // A filtered list and an empty list both produce no output at all.
  EXPECT_EQ(captured([] { LOG_Lines(LOG_INFO, {"a", "b"}); }), "");
  EXPECT_EQ(captured([] { LOG_Lines(Log_ERROR, {}); }), "");
}

TEST_F(Logging, SetAndRestoreSwap) {
  EXPECT_EQ(LOG_GetLevel(), Log_WARNING);
  // LOG_SetLevel keeps the previous level as the saved one, and LOG_RestoreLevel swaps current and
  // saved, so two restores in a row come back to LOG_DEBUG.
  LOG_SetLevel(LOG_DEBUG);
  EXPECT_EQ(LOG_GetLevel(), LOG_DEBUG);
  LOG_RestoreLevel();
  EXPECT_EQ(LOG_GetLevel(), Log_WARNING);
  LOG_RestoreLevel();
  EXPECT_EQ(LOG_GetLevel(), LOG_DEBUG);
  // Brackets do not nest: the inner set overwrites the outer saved level.
  LOG_SetLevel(Log_WARNING);
  LOG_SetLevel(LOG_INFO);
  LOG_SetLevel(LOG_NONE);
  LOG_RestoreLevel();
  EXPECT_EQ(LOG_GetLevel(), LOG_INFO);
  // LOG_SaveLevel and the following set both store LOG_INFO as the saved level, so the restore
  // returns to it.
  LOG_SaveLevel();
  LOG_SetLevel(Log_URGENT);
  LOG_RestoreLevel();
  EXPECT_EQ(LOG_GetLevel(), LOG_INFO);
}

TEST_F(Logging, ConcurrentLinesStayWhole) {
  ::testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i)
        LOG_Line(Log_ERROR, "thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  for (auto& thread : threads) thread.join();
  std::istringstream err(::testing::internal::GetCapturedStderr());
  // Four threads of 200 lines make 800. A line split or merged by interleaving would fail the
  // whole-line match or change the count.
  const std::regex shape(kLogStamp + R"( ERR thread \d line \d+)");
  int lines = 0;
  for (std::string line; std::getline(err, line); ++lines)
    EXPECT_TRUE(std::regex_match(line, shape)) << line;
  EXPECT_EQ(lines, 800);
}

}  // namespace
}  // namespace pinwork
