/*
 * Runs register bursts through each device's data buffer. A read fills buf and sets posidx and
 * endidx, and spi_buf_next_byte then hands out buf[posidx] up to endidx; posidx above endidx means
 * empty. SPI_StartBurst chooses between a write and a read. A read is skipped while bytes of an
 * earlier burst remain unread.
 */
#include <algorithm>
#include <climits>
#include <cstring>

#include "base/os.hpp"
#include "bus/spi_tables.hpp"

namespace pinwork {

namespace {

constexpr int32_t kBufferSize = sizeof spi_databuf_t::buf;
constexpr uint8_t kFifoRegister = 0x7F;           // the radio chip's FIFO access register
constexpr uint16_t kPacketLengthRegister = 0x3E;  // its transmit packet length

// posidx 1 above endidx 0 hands out no byte.
void mark_empty(spi_databuf_t& data) {
  data.endidx = 0;
  data.posidx = 1;
}

}  // namespace

void SPI_BurstWriteBuffer(uint8_t devnum, uint8_t reg, int32_t count) {
  spi_databuf_t* data = bus::spi_buf_entry(devnum);
  SPI_Bus_Info_t* bus = bus::spi_bus_of(devnum);
  if (count <= 0 || !data || !bus) return;
  // The chip answers one byte more than the buffer holds when it is full (the one
  // clocked in with the register byte); that last byte is dropped.
  uint8_t received[kBufferSize + 1];
  spi_ioc_transfer_t xfer;
  // Sends count+1 bytes starting at data->reg. The register byte is stored after setup, which
  // keeps only the pointer.
  spi_xfer_setup(xfer, devnum, received, &data->reg, static_cast<uint32_t>(count) + 1);
  data->reg = reg | 0x80;
  SPI_SetMode(devnum);
  int rc = os::ioctl(bus->spi_fd, bus::spi_codes().message1, &xfer);
  if (rc < 0) {
    LOG_Line(Log_ERROR, "SPI_BurstWriteBuffer fpioctl result: " + Num2Str(rc));
    return;
  }
  std::memcpy(data->buf, received, std::min<uint32_t>(xfer.len, kBufferSize));
  // spi_xfer_setup reset posidx to 1, so count 10 (11 bytes sent, rc 11) leaves posidx at 11.
  data->posidx += rc - 1;
}

void SPI_BurstReadBuffer(uint8_t devnum, uint8_t reg, int32_t count) {
  spi_databuf_t* data = bus::spi_buf_entry(devnum);
  SPI_Bus_Info_t* bus = bus::spi_bus_of(devnum);
  if (!data || !bus) return;
  if (data->posidx <= data->endidx) return;  // bytes of the last burst are still waiting
  spi_ioc_transfer_t xfer[2];
  spi_xfer_setup(xfer[0], devnum, data->buf, data->buf, 1);
  // The first transfer sends the register from buf[0]; the second clocks count bytes, clamped to
  // the buffer, back into buf with chip select held.
  spi_xfer_setup(xfer[1], devnum, data->buf, data->buf,
                 static_cast<uint32_t>(std::clamp(count, 0, kBufferSize)));
  data->buf[0] = reg;
  data->reg = reg;
  SPI_SetMode(devnum);
  int rc = os::ioctl(bus->spi_fd, bus::spi_codes().message2, xfer);
  if (rc < 0) {
    mark_empty(*data);
    return;
  }
  // rc counts both transfers. Count 5 gives rc 6, endidx 4 and bytes buf[0..4]; count 0 gives
  // endidx -1, which is empty.
  data->endidx = rc - 2;
  data->posidx = 0;
}

void SPI_StartBurst(uint8_t devnum, uint16_t reg, bool write, int32_t count) {
  spi_databuf_t* data = bus::spi_buf_entry(devnum);
  SPI_Bus_Info_t* bus = bus::spi_bus_of(devnum);
  if (!data || !bus || !bus->spi_opened) return;
  SPI_SetMode(devnum);
  data->reg = static_cast<uint8_t>(reg);
  if (write) {
    data->endidx = count - 1;
    data->posidx = 0;
    SPI_BurstWriteBuffer(devnum, static_cast<uint8_t>(reg), count);
    // Matches both 0x7F and 0xFF, the FIFO register with or without the write bit.
    if ((reg & 0x7F) == kFifoRegister)
      spi_reg_write(devnum, kPacketLengthRegister, static_cast<uint16_t>(count));
  } else {
    // Emptying first keeps SPI_BurstReadBuffer from skipping the read because of leftover bytes.
    mark_empty(*data);
    SPI_BurstReadBuffer(devnum, static_cast<uint8_t>(reg), count);
  }
}

uint8_t spi_buf_next_byte(uint8_t devnum) {
  spi_databuf_t* data = bus::spi_buf_entry(devnum);
  if (!data) return 0xFF;
  uint8_t byte = 0xFF;
  if (data->posidx <= data->endidx && data->posidx >= 0 && data->posidx < kBufferSize)
    byte = data->buf[data->posidx];
  // Every call advances, so reading past endidx keeps returning 0xFF.
  if (data->posidx < INT32_MAX) ++data->posidx;
  return byte;
}

void spi_buf_clear(uint8_t devnum) {
  if (spi_databuf_t* data = bus::spi_buf_entry(devnum)) mark_empty(*data);
}

// Takes the first count bytes of buf regardless of posidx and endidx, capped at the buffer size.
std::string spi_buf_bytes(uint8_t devnum, uint32_t count) {
  const spi_databuf_t* data = bus::spi_buf_entry(devnum);
  if (!data) return {};
  return std::string(reinterpret_cast<const char*>(data->buf),
                     std::min<uint32_t>(count, kBufferSize));
}

}  // namespace pinwork
