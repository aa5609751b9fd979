/*
 * Drives an I/O board's port expander on SPI device 1 with three-byte frames of opcode, register
 * and data. The board address, only 0 to 3, goes into opcode bits 1-3. Port A is the output port
 * and is read back for read-modify-write. Port B is the input port with pull-ups, read inverted.
 * pfio_init sets the addressing mode and directions. digital_write, digital_read and mask_of count
 * bits from 0, while the helpers taking k or num count from 1.
 */
#include <pinwork/pinwork.hpp>

#include "base/print.hpp"
#include "bus/spi_tables.hpp"

namespace pinwork {

namespace {

constexpr uint8_t kSpiDevice = 1;
constexpr uint8_t kMaxBoard = 3;
constexpr uint8_t kIODIRA = 0x00;
constexpr uint8_t kIODIRB = 0x01;
constexpr uint8_t kIOCON = 0x0A;
constexpr uint8_t kGPPUB = 0x0D;
constexpr uint8_t kGPIOA = 0x12;
constexpr uint8_t kGPIOB = 0x13;
constexpr uint8_t kHardwareAddressing = 0x08;
constexpr uint8_t kWriteOpcode = 0x40;
constexpr uint8_t kReadOpcode = 0x41;

// Sends a three-byte frame; the answer is the byte received while the third went out.
// A failed transfer leaves the sent filler byte (0xFF) in its place.
uint8_t exchange(const char (&frame)[3]) {
  spi_transfer(kSpiDevice, std::string(frame, 3));
  const spi_databuf_t* data = bus::spi_buf_entry(kSpiDevice);
  return data ? data->buf[2] : 0xFF;
}

std::string hex2(uint8_t value) { return Num2Hex(value, 2); }

// 0-based bit mask; bits beyond the port give an empty mask.
uint8_t mask_of(uint8_t bit) { return bit < 8 ? static_cast<uint8_t>(1u << bit) : 0; }

bool port_bit(uint8_t port, uint8_t k) { return k >= 1 && k <= 8 && (port & mask_of(k - 1)) != 0; }

}  // namespace

uint8_t pfio_spi_read(uint8_t devadr, uint8_t reg) {
  if (devadr > kMaxBoard) {
    LOG_Line(Log_ERROR, "pfio_spi_read: devadr " + hex2(devadr) + " not valid");
    return 0;
  }
  // Example: board 2 gives 0x41 | 0x04 = 0x45. The third byte is a filler clocked out only to
  // receive the register value.
  const char frame[] = {static_cast<char>(kReadOpcode | (devadr << 1)), static_cast<char>(reg),
                        static_cast<char>(0xFF)};
  return exchange(frame);
}

void pfio_spi_write(uint8_t devadr, uint8_t reg, uint8_t value) {
  if (devadr > kMaxBoard) {
    LOG_Line(Log_ERROR, "pfio_spi_write: devadr " + hex2(devadr) + " not valid");
    return;
  }
  const char frame[] = {static_cast<char>(kWriteOpcode | (devadr << 1)), static_cast<char>(reg),
                        static_cast<char>(value)};
  exchange(frame);
}

void pfio_init(uint8_t devadr) {
  LOG_Line(LOG_DEBUG, "PiFace board init");
  // The addressing mode is set first. Port A's latch is zeroed before it becomes an output, so the
  // outputs start low. Port B then becomes all inputs with pull-ups.
  pfio_spi_write(devadr, kIOCON, kHardwareAddressing);
  pfio_spi_write(devadr, kGPIOA, 0x00);
  pfio_spi_write(devadr, kIODIRA, 0x00);
  pfio_spi_write(devadr, kIODIRB, 0xFF);
  pfio_spi_write(devadr, kGPPUB, 0xFF);
  for (uint8_t n = 1; n <= 8; ++n) digital_write(devadr, n, 0);
}

void pfio_show_regs(uint8_t devadr) {
  base::print_line("IOCON  0x" + hex2(pfio_spi_read(devadr, kIOCON)));
  base::print_line("GPIOA  0x" + hex2(pfio_spi_read(devadr, kGPIOA)));
  base::print_line("IODIRA 0x" + hex2(pfio_spi_read(devadr, kIODIRA)));
  base::print_line("IODIRB 0x" + hex2(pfio_spi_read(devadr, kIODIRB)));
  base::print_line("GPPUB  0x" + hex2(pfio_spi_read(devadr, kGPPUB)));
}

uint8_t pfio_read_input(uint8_t devadr) {
  // Inputs with pull-ups read 0 when active, hence the inversion; a failed read of 0xFF turns into
  // 0, meaning no input.
  return static_cast<uint8_t>(~pfio_spi_read(devadr, kGPIOB));
}

uint8_t pfio_read_output(uint8_t devadr) { return pfio_spi_read(devadr, kGPIOA); }

void pfio_write_output(uint8_t devadr, uint8_t value) { pfio_spi_write(devadr, kGPIOA, value); }

void digital_write(uint8_t devadr, uint8_t bit, uint8_t value) {
  const uint8_t mask = mask_of(bit);
  const uint8_t old_values = pfio_read_output(devadr);
  // This read-modify-write keeps the other outputs as they are. Example: old 0x05, bit 1 and value
  // 1 give mask 0x02 and new 0x07.
  const uint8_t new_values = value != 0 ? (old_values | mask) : (old_values & ~mask);
  LOG_Line(LOG_DEBUG, "digital_write: pin number " + hex2(bit) + " value " + hex2(value));
  LOG_Line(LOG_DEBUG, "pin bit mask:   0x" + hex2(mask));
  LOG_Line(LOG_DEBUG, "old pin values: 0x" + hex2(old_values));
  LOG_Line(LOG_DEBUG, "new pin values: 0x" + hex2(new_values));
  LOG_Line(LOG_DEBUG, "");
  pfio_write_output(devadr, new_values);
}

bool digital_read(uint8_t devadr, uint8_t bit) {
  const uint8_t mask = mask_of(bit);
  // The bit is 0-based, like digital_write, unlike pfio_get_INPUT.
  return (pfio_read_input(devadr) & mask) == mask;
}

// Counting is 1-based, so k = 1 is mask 0x01; a k outside 1..8 returns the byte unchanged.
uint8_t pfio_set_bit(uint8_t byte, uint8_t k, bool on) {
  if (k < 1 || k > 8) return byte;
  const uint8_t mask = mask_of(k - 1);
  return on ? (byte | mask) : (byte & ~mask);
}

bool pfio_get_INPUT(uint8_t devadr, uint8_t k) { return port_bit(pfio_read_input(devadr), k); }

bool pfio_get_OUTPUT(uint8_t devadr, uint8_t k) { return port_bit(pfio_read_output(devadr), k); }

// Relay num is output bit num of port A, so relay 2 sets or clears mask 0x02 and leaves the other
// outputs as they are.
void pfio_RELAY(uint8_t devadr, uint8_t num, bool on) {
  if (num != 1 && num != 2) {
    LOG_Line(Log_ERROR, "pfio_RELAY: num " + hex2(num) + " not valid");
    return;
  }
  pfio_write_output(devadr, pfio_set_bit(pfio_read_output(devadr), num, on));
}

void pfio_OUTPUT(uint8_t devadr, uint8_t num, bool on) {
  if (num < 1 || num > 8) {
    LOG_Line(Log_ERROR, "pfio_OUTPUT: num " + hex2(num) + " not valid");
    return;
  }
  pfio_write_output(devadr, pfio_set_bit(pfio_read_output(devadr), num, on));
}

// Returns the lowest set bit of bits 0-3 as a button number from 1 to 4; for example 0x0C gives 3.
// It also returns 1 when none of those bits is set, so callers check the input for 0 first.
uint8_t pfio_button(uint8_t input) {
  for (uint8_t bit = 0; bit < 4; ++bit)
    if (input & mask_of(bit)) return static_cast<uint8_t>(bit + 1);
  return 1;
}

}  // namespace pinwork
