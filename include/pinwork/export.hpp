#pragma once

// The library is built with hidden visibility; only what carries this macro
// is part of the public surface.
#if defined(PINWORK_BUILDING)
#define PINWORK_API __attribute__((visibility("default")))
#else
#define PINWORK_API
#endif
