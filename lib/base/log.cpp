/*
 * Filters log lines by an atomic threshold and writes them to stderr, each with a timestamp and a
 * three-letter tag, in a single fwrite. LOG_SetLevel saves the previous threshold before replacing
 * it, LOG_RestoreLevel sets the saved one back, and set_log_threshold changes only the threshold.
 */
#include <atomic>
#include <cstdio>
#include <ctime>
#include <pinwork/pinwork.hpp>

#include "base/log_threshold.hpp"

namespace pinwork {

namespace {

// Threads read the threshold while the application may change it.
std::atomic<int> g_level{LOG_All};
std::atomic<int> g_saved_level{LOG_All};

bool enabled(t_ErrorLevel level) { return level >= g_level.load(std::memory_order_relaxed); }

// One output call per line, so lines from several threads do not mix within a line.
void emit(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::string LOG_LevelTag(t_ErrorLevel level) {
  switch (level) {
    case LOG_DEBUG: return "DBG";
    case LOG_INFO: return "INF";
    case Log_NOTICE: return "SUC";
    case Log_WARNING: return "WRN";
    case Log_ERROR: return "ERR";
    case Log_URGENT: return "URG";
    // Levels without a tag get three spaces, so every prefix keeps the same width.
    default: return "   ";
  }
}

std::string LOG_Prefix(t_ErrorLevel level) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  // The stamp takes 19 characters, within the 32-byte buffer.
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(stamp) + " " + LOG_LevelTag(level) + " ";
}

void LOG_Line(t_ErrorLevel level, const std::string& text) {
  if (enabled(level)) emit(LOG_Prefix(level) + text + "\n");
}

// No newline is added; the caller supplies any line end.
void LOG_Write(t_ErrorLevel level, const std::string& text) {
  if (enabled(level)) emit(LOG_Prefix(level) + text);
}

void LOG_Lines(t_ErrorLevel level, const StringList& lines) {
  if (!enabled(level)) return;
  for (const auto& line : lines) LOG_Line(level, line);
  std::fflush(stderr);
}

t_ErrorLevel LOG_GetLevel() { return static_cast<t_ErrorLevel>(g_level.load()); }

void LOG_SaveLevel() { g_saved_level.store(g_level.load()); }

void LOG_SetLevel(t_ErrorLevel level) {
  // Restore goes through SetLevel, so it swaps the two levels: at A, SetLevel(B) saves A; Restore
  // gives A and saves B; a second Restore gives B again.
  LOG_SaveLevel();
  g_level.store(level);
}

namespace base {

void set_log_threshold(int level) { g_level.store(level); }

}  // namespace base

void LOG_RestoreLevel() { LOG_SetLevel(static_cast<t_ErrorLevel>(g_saved_level.load())); }

}  // namespace pinwork
