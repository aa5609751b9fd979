#pragma once

#include <cstdint>

namespace pinwork::os {

// Whether a load from the word completes. A mapped page whose block nothing decodes
// faults on the first load (SIGBUS, or SIGSEGV on a page without access): then false,
// and the process goes on. Faults of other threads meanwhile keep their usual handling.
bool word_answers(const volatile uint32_t* word);

}  // namespace pinwork::os
