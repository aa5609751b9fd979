/*
 * Sends each line from a library thread to standard output, the log or nowhere, as chosen at run
 * time. The choice is held in two atomics that any thread may read.
 */
#include "core/thread_output.hpp"

#include <atomic>
#include <cstdio>
#include <pinwork/pinwork.hpp>

#include "base/print.hpp"

namespace pinwork {

namespace {

std::atomic<t_thread_output> g_where{THREAD_OUTPUT_STDOUT};
std::atomic<t_ErrorLevel> g_level{LOG_DEBUG};

}  // namespace

void set_thread_output(t_thread_output where, t_ErrorLevel level) {
  // The level is stored before the destination. A thread that sees a new destination to the log
  // therefore also sees its new level.
  g_level.store(level);
  g_where.store(where);
}

namespace core {

void thread_line(const std::string& text) {
  switch (g_where.load()) {
    case THREAD_OUTPUT_LOG: LOG_Line(g_level.load(), text); return;
    case THREAD_OUTPUT_DROP: return;
    default: base::print_line(text);
  }
}

}  // namespace core

}  // namespace pinwork
