#pragma once

// pinwork: hardware access for Raspberry Pi boards, from the BCM2835 to the BCM2712 and its
// RP1 I/O chip.
// The library starts itself before main and cleans up at process end; every
// operation below is a plain call on the caller's thread.

#define PINWORK_INSIDE_UMBRELLA
#include <pinwork/board.hpp>
#include <pinwork/encoder.hpp>
#include <pinwork/format.hpp>
#include <pinwork/gpio.hpp>
#include <pinwork/gpio_chip.hpp>
#include <pinwork/gpio_selftest.hpp>
#include <pinwork/gpio_show.hpp>
#include <pinwork/i2c.hpp>
#include <pinwork/interrupt.hpp>
#include <pinwork/isr.hpp>
#include <pinwork/log.hpp>
#include <pinwork/morse.hpp>
#include <pinwork/ook.hpp>
#include <pinwork/pid.hpp>
#include <pinwork/piface.hpp>
#include <pinwork/pin_objects.hpp>
#include <pinwork/pty.hpp>
#include <pinwork/pwm.hpp>
#include <pinwork/rfm22b.hpp>
#include <pinwork/rtc_usb.hpp>
#include <pinwork/selftest.hpp>
#include <pinwork/shell.hpp>
#include <pinwork/spi.hpp>
#include <pinwork/time.hpp>
#include <pinwork/types.hpp>
#undef PINWORK_INSIDE_UMBRELLA

namespace pinwork::detail {
// The library starts itself before main, so a program may call nothing of it and still
// rely on it. This reference keeps the linker from dropping the library (--as-needed,
// or the start's object from a static archive) in such a program.
PINWORK_API extern const int start_anchor;
#ifndef PINWORK_BUILDING  // the library's own sources are the library
[[gnu::used]] static const int* const start_anchor_ref = &start_anchor;
#endif
}  // namespace pinwork::detail
