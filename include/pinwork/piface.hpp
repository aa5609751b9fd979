#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>

namespace pinwork {

// The digital I/O board: a port expander on SPI device 1, board addresses 0..3.
// Port A drives outputs 1..8 (1 and 2 also the relays), port B reads inputs 1..8.
// digital_write/digital_read count bits from 0; the pfio_* bit operations from 1.

/// Reads a register of board devadr; 0 (with an error line) for an address above 3.
PINWORK_API uint8_t pfio_spi_read(uint8_t devadr, uint8_t reg);
/// Writes a register of board devadr; nothing is sent for an address above 3.
PINWORK_API void pfio_spi_write(uint8_t devadr, uint8_t reg, uint8_t value);
/// Hardware addressing on, outputs all off, inputs with pull-ups.
PINWORK_API void pfio_init(uint8_t devadr);
/// Prints IOCON, GPIOA, IODIRA, IODIRB and GPPUB.
PINWORK_API void pfio_show_regs(uint8_t devadr);
/// The input port, inverted so that an active input reads 1.
PINWORK_API uint8_t pfio_read_input(uint8_t devadr);
/// The output port as last written.
PINWORK_API uint8_t pfio_read_output(uint8_t devadr);
/// Writes the whole output port.
PINWORK_API void pfio_write_output(uint8_t devadr, uint8_t value);
/// Sets (value non-zero) or clears output bit (0-based) by read-modify-write.
PINWORK_API void digital_write(uint8_t devadr, uint8_t bit, uint8_t value);
/// True when input bit (0-based) is active; a bit of 8 or more has an empty mask and reads true.
PINWORK_API bool digital_read(uint8_t devadr, uint8_t bit);
/// The byte with bit k-1 set or cleared; k outside 1..8 leaves it unchanged.
PINWORK_API uint8_t pfio_set_bit(uint8_t byte, uint8_t k, bool on);
/// True when input k (1..8) is active.
PINWORK_API bool pfio_get_INPUT(uint8_t devadr, uint8_t k);
/// True when output k (1..8) is on.
PINWORK_API bool pfio_get_OUTPUT(uint8_t devadr, uint8_t k);
/// Switches relay num (1 or 2).
PINWORK_API void pfio_RELAY(uint8_t devadr, uint8_t num, bool on);
/// Switches output num (1..8).
PINWORK_API void pfio_OUTPUT(uint8_t devadr, uint8_t num, bool on);
/// The button (1..4) of the lowest active bit among bits 0..3 of an input byte; 1 when none.
PINWORK_API uint8_t pfio_button(uint8_t input);
/// Interactive test of the buttons for 10 seconds.
PINWORK_API void pfio_test_input(uint8_t devadr);
/// Interactive test switching every output on, then off.
PINWORK_API void pfio_test_output(uint8_t devadr);
/// Interactive test switching both relays five times.
PINWORK_API void pfio_test_relay(uint8_t devadr);
/// Endless light show on outputs 3..8, until a stop of the self-tests (all outputs off).
PINWORK_API void pfio_test_led(uint8_t devadr);
/// Runs the input, output, relay and LED tests; returns only on a stop of the self-tests.
PINWORK_API void pfio_test(uint8_t devadr);

}  // namespace pinwork
