#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <pinwork/export.hpp>

namespace pinwork {

// The self-tests run for seconds, some of them forever. A program that lets its user stop
// one (on Ctrl-C, say) asks for the stop here: the running self-test finishes at its next
// step, cleaning up as at its normal end, and returns. The long transmissions
// (MORSE_Send, BB_BitBang, BB_SendCode) end early on the same request.

/// Asks the self-tests to finish at their next step (true) or lets them run their whole
/// course again (false). Safe to call from a signal handler.
PINWORK_API void selftest_stop(bool stop);
/// True while the self-tests are asked to finish.
PINWORK_API bool selftest_stop_requested();

}  // namespace pinwork
