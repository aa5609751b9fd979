#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <pinwork/export.hpp>
#include <pinwork/types.hpp>

namespace pinwork {

// A fixed underlying type: a level outside the named values is still a valid level.
enum t_ErrorLevel : int {
  LOG_All = 0,
  LOG_DEBUG,
  LOG_INFO,
  Log_NOTICE,
  Log_WARNING,
  Log_ERROR,
  Log_URGENT,
  LOG_NONE
};

/// Writes prefix, text and a line end to standard error when level reaches the threshold.
PINWORK_API void LOG_Line(t_ErrorLevel level, const std::string& text);
/// Like LOG_Line without the line end.
PINWORK_API void LOG_Write(t_ErrorLevel level, const std::string& text);
/// Writes every line with its own prefix when level reaches the threshold, then flushes.
PINWORK_API void LOG_Lines(t_ErrorLevel level, const StringList& lines);
/// "YYYY-MM-DD hh:mm:ss TAG " for the current local time.
PINWORK_API std::string LOG_Prefix(t_ErrorLevel level);
/// The three-character tag of a level ("ERR", "WRN", ...; blanks outside 1 to 6).
PINWORK_API std::string LOG_LevelTag(t_ErrorLevel level);
/// The current threshold.
PINWORK_API t_ErrorLevel LOG_GetLevel();
/// Copies the threshold into the saved slot.
PINWORK_API void LOG_SaveLevel();
/// Saves the threshold, then sets it to level.
PINWORK_API void LOG_SetLevel(t_ErrorLevel level);
/// Swaps the threshold with the saved one.
PINWORK_API void LOG_RestoreLevel();

// Where the library threads' plain lines go.
enum t_thread_output : int32_t { THREAD_OUTPUT_STDOUT = 0, THREAD_OUTPUT_LOG, THREAD_OUTPUT_DROP };
/// Where the interrupt service and the software PWM threads send the plain lines they
/// write ("## 17", "poll() timeout.", "pwm_SW_Thread: Start of ..."): standard output
/// (the default), the log at a level of the caller's choice, or nowhere.
PINWORK_API void set_thread_output(t_thread_output where, t_ErrorLevel level = LOG_DEBUG);

}  // namespace pinwork
