/*
 * Writes debug dumps of the transfer, bus, device and buffer records to the log. Each dump opens
 * with a header giving the record's address and a fixed size, then logs one field per line.
 */
#include <algorithm>

#include "bus/spi_tables.hpp"

namespace pinwork {

namespace {

// The sizes the dumps name are those of the records on the board's 32-bit processor.
constexpr uint32_t kXferSize = 32;
constexpr uint32_t kBusSize = 36;
constexpr uint32_t kDevSize = 96;
constexpr uint32_t kBufferSize = 76;

// The address is written as 8 hex digits and the size as 4, so kBusSize prints as 0x0024.
std::string header(const char* title, const void* record, uint32_t size) {
  return std::string(title) + "0x" + Num2Hex(reinterpret_cast<uintptr_t>(record), 8) +
         " struct size: 0x" + Num2Hex(size, 4);
}

}  // namespace

// Logs the fields the kernel reads for a transfer; cs_change and pad are left out.
void SPI_Show_Xfer(const spi_ioc_transfer_t& xfer) {
  LOG_Line(LOG_DEBUG, header("SPI Struct:    ", &xfer, kXferSize));
  LOG_Line(LOG_DEBUG, " .tx_buf_ptr:  0x" + Num2Hex(xfer.tx_buf_ptr, 8));
  LOG_Line(LOG_DEBUG, " .rx_buf_ptr:  0x" + Num2Hex(xfer.rx_buf_ptr, 8));
  LOG_Line(LOG_DEBUG, " .len:           " + UNum2Str(xfer.len));
  LOG_Line(LOG_DEBUG, " .speed_hz:      " + UNum2Str(xfer.speed_hz));
  LOG_Line(LOG_DEBUG, " .delay_usecs:   " + UNum2Str(xfer.delay_usecs));
  LOG_Line(LOG_DEBUG, " .bits_per_word: " + UNum2Str(xfer.bits_per_word));
}

// idx is logged as passed, beside the record's own spi_busnum.
void SPI_Show_Bus(const SPI_Bus_Info_t& bus, int32_t idx) {
  LOG_Line(LOG_DEBUG, header("SPI Bus Info:  ", &bus, kBusSize) + " idx:" + Num2Str(idx));
  LOG_Line(LOG_DEBUG, " .spi_busnum:    " + Num2Str(bus.spi_busnum));
  LOG_Line(LOG_DEBUG, " .spi_path:      " + bus.spi_path);
  LOG_Line(LOG_DEBUG, " .spi_fd:        " + Num2Str(bus.spi_fd));
  LOG_Line(LOG_DEBUG, " .spi_opened:    " + Bool2Str(bus.spi_opened));
}

// The speed appears both in decimal and as 8 hex digits; the interrupt record is not shown.
void SPI_Show_Dev(const SPI_Device_Info_t& dev, int32_t idx) {
  LOG_Line(LOG_DEBUG, header("SPI Dev Info:  ", &dev, kDevSize) + " idx:" + Num2Str(idx));
  LOG_Line(LOG_DEBUG, " .spi_busnum:    " + Num2Str(dev.spi_busnum));
  LOG_Line(LOG_DEBUG, " .spi_bpw:       " + UNum2Str(dev.spi_bpw));
  LOG_Line(LOG_DEBUG, " .spi_delay:     " + UNum2Str(dev.spi_delay));
  LOG_Line(LOG_DEBUG,
           " .spi_speed:     " + UNum2Str(dev.spi_speed) + " 0x" + Num2Hex(dev.spi_speed, 8));
  LOG_Line(LOG_DEBUG, " .spi_LSB_FIRST: " + UNum2Str(dev.spi_LSB_FIRST));
  LOG_Line(LOG_DEBUG, " .spi_mode:      " + UNum2Str(dev.spi_mode));
  LOG_Line(LOG_DEBUG, " .spi_IOC_mode:0x" + Num2Hex(dev.spi_IOC_mode, 8));
  LOG_Line(LOG_DEBUG, " .dev_gpio_en:   " + Num2Str(dev.dev_gpio_en));
  LOG_Line(LOG_DEBUG, " .dev_gpio_ook:  " + Num2Str(dev.dev_gpio_ook));
}

// Shows only the unread window, from posidx to endidx and never past index 10. posidx 0 with
// endidx 20 dumps buf[0..10], 11 bytes; an empty buffer (posidx 1, endidx 0) prints <empty>.
void SPI_Show_Buffer(const spi_databuf_t& data) {
  LOG_Line(LOG_DEBUG, header("SPI Buffer:    ", &data, kBufferSize));
  LOG_Line(LOG_DEBUG, " .reg:         0x" + Num2Hex(data.reg, 4));
  const int32_t last = std::min(data.endidx, 10);
  // A caller's record may hold a negative position: the dump starts at the buffer's start.
  const int32_t first = std::max(data.posidx, 0);
  if (last < first) {
    LOG_Line(LOG_DEBUG, " .buf:           <empty>");
  } else {
    std::string bytes(reinterpret_cast<const char*>(data.buf) + first,
                      static_cast<size_t>(last - first + 1));
    // The hex bytes and their printable form are built up with LOG_Write on one line, which the
    // empty LOG_Line ends.
    LOG_Write(LOG_DEBUG, " .buf[0.." + Num2Str(last, 2) + "]:  0x");
    for (char byte : bytes) LOG_Write(LOG_DEBUG, Num2Hex(static_cast<uint8_t>(byte), 2) + " ");
    LOG_Write(LOG_DEBUG, "... ");
    LOG_Write(LOG_DEBUG, StrPrintable(bytes));
    LOG_Line(LOG_DEBUG, "");
  }
  // Both positions are logged even when the window is empty, so a negative posidx stays visible
  // here.
  LOG_Line(LOG_DEBUG, " .posidx:        " + Num2Str(data.posidx));
  LOG_Line(LOG_DEBUG, " .endidx:        " + Num2Str(data.endidx));
}

}  // namespace pinwork
