/*
 * Keeps the SPI bus and device records and drives transfers through the Linux spidev ioctls.
 * SPI_Bus_Init opens /dev/spidev0.N for bus N and sets up device N+1's mode and speed. Each
 * transfer fills a kernel transfer record through spi_xfer_setup and sends it on the bus
 * descriptor as a one- or two-transfer message. Writes set the top bit of the register byte; reads
 * send it unchanged.
 */
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/os.hpp"
#include "bus/spi_tables.hpp"

namespace pinwork {

namespace {

// spi_xfer_setup caps every transfer at this length. A 64-byte burst asks for 65 bytes and gets
// 65; a 100-byte burst asks for 101 and gets 65.
constexpr uint32_t kMaxTransfer = 65;  // the register byte and a full buffer
// A 70-byte sequence sends only its first 64 bytes.
constexpr size_t kMaxCommand = 64;
constexpr uint8_t kWriteBit = 0x80;

// Accepts a devnum that has a device entry whose bus number names a bus entry; it does not check
// whether the bus is open.
bool known_device(uint8_t devnum, const char* operation) {
  if (bus::spi_dev_entry(devnum) && bus::spi_bus_of(devnum)) return true;
  LOG_Line(Log_ERROR, std::string(operation) + ": no such devnum: " + UNum2Str(devnum));
  return false;
}

// Dereferences without a check, so callers first pass devnum through known_device.
int bus_fd(uint8_t devnum) { return bus::spi_bus_of(devnum)->spi_fd; }

}  // namespace

void SPI_Dev_Init(uint8_t devnum) {
  LOG_Line(LOG_DEBUG, "SPI_Dev_Init devnum: " + UNum2Str(devnum));
  SPI_Device_Info_t* dev = bus::spi_dev_entry(devnum);
  if (!dev) return;
  *dev = SPI_Device_Info_t{};
  dev->spi_busnum = devnum;
  dev->spi_bpw = 8;
  dev->spi_delay = 5;
  dev->spi_speed = 1000000;
  // Holds the read-mode request code, which is 0 unless spi_ioc_codes_init has run.
  dev->spi_IOC_mode = bus::spi_codes().rd_mode;
  dev->dev_isr.gpio = -1;
  dev->dev_isr.fd = -1;
  SPI_Show_Dev(*dev, devnum);
}

void spi_dev_init_all() { SPI_Dev_Init(1); }

void SPI_Bus_Init(uint8_t busnum) {
  LOG_Line(LOG_DEBUG, "SPI_Bus_Init busnum: " + UNum2Str(busnum));
  SPI_Bus_Info_t* bus = bus::spi_bus_entry(busnum);
  if (!bus) return;
  // Bus N serves device N+1; with one device in the tables, only bus 0 has a device to set up.
  const int devnum = busnum + 1;
  if (SPI_Device_Info_t* dev = bus::spi_dev_entry(devnum)) dev->spi_busnum = bus->spi_busnum;
  // A second init would otherwise lose the open descriptor.
  if (bus->spi_opened) os::close(bus->spi_fd);
  bus->spi_busnum = busnum;
  bus->spi_fd = -1;
  bus->spi_opened = false;
  // A path set beforehand is kept; otherwise bus 1 opens /dev/spidev0.1.
  if (bus->spi_path.empty()) bus->spi_path = "/dev/spidev0." + UNum2Str(busnum);
  int fd = os::open(bus->spi_path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // No node: the bus is simply not enabled on this board, which is its default.
    LOG_Line(LOG_INFO, "SPI bus " + UNum2Str(busnum) + " not enabled (no " + bus->spi_path + ")");
  } else if (fd < 0) {
    LOG_Line(Log_ERROR,
             "SPI_Bus_Init fpopen path: " + bus->spi_path + " busnum: " + UNum2Str(busnum));
  } else {
    bus->spi_fd = fd;
    bus->spi_opened = true;
  }
  if (LOG_GetLevel() <= LOG_DEBUG) SPI_Show_Bus(*bus, busnum);
  if (bus->spi_opened && bus::spi_dev_entry(devnum)) SPI_SetMode(static_cast<uint8_t>(devnum));
}

void spi_bus_init_all() {
  SPI_Bus_Init(0);
  SPI_Bus_Init(1);
}

void SPI_Bus_Close(uint8_t busnum) {
  SPI_Bus_Info_t* bus = bus::spi_bus_entry(busnum);
  if (!bus) return;
  if (bus->spi_opened) os::close(bus->spi_fd);
  bus->spi_busnum = busnum;
  bus->spi_fd = -1;  // never 0: a later request must not reach standard input
  bus->spi_opened = false;
  bus->spi_path.clear();
}

void spi_bus_close_all() {
  SPI_Bus_Close(0);
  SPI_Bus_Close(1);
}

// Does nothing on a closed bus. Failed ioctls are logged but not returned, and the speed is still
// written after a failed mode write.
void SPI_SetMode(uint8_t devnum) {
  SPI_Device_Info_t* dev = bus::spi_dev_entry(devnum);
  SPI_Bus_Info_t* bus = bus::spi_bus_of(devnum);
  if (!dev || !bus || !bus->spi_opened) return;
  LOG_Line(LOG_DEBUG, "SPI_SetMode DevNum: " + UNum2Str(devnum));
  const bus::SpiRequestCodes& codes = bus::spi_codes();
  int rc = os::ioctl(bus->spi_fd, codes.wr_mode, &dev->spi_mode);
  if (rc < 0)
    LOG_Line(Log_ERROR, "SPI_SetMode fpioctl #1 Mode: 0x" + Num2Hex(codes.wr_mode, 8) +
                            " devnum: 0x" + Num2Hex(devnum, 2) + " err:" + Num2Str(rc));
  rc = os::ioctl(bus->spi_fd, codes.wr_max_speed_hz, &dev->spi_speed);
  if (rc < 0)
    LOG_Line(Log_ERROR, "SPI_SetMode fpioctl #4 Mode: 0x" + Num2Hex(codes.wr_max_speed_hz, 8) +
                            " devnum: 0x" + Num2Hex(devnum, 2) + " err:" + Num2Str(rc));
}

SPI_Device_Info_t* spi_dev_settings(uint8_t devnum) { return bus::spi_dev_entry(devnum); }

// Copies speed, delay and word size from the device and caps the length; tx and rx may be one
// buffer for an in-place exchange. It also marks the device's data buffer empty (endidx 0, posidx
// 1), replacing any burst indices set before. An unknown devnum leaves xfer untouched.
void spi_xfer_setup(spi_ioc_transfer_t& xfer, uint8_t devnum, void* rx_buf, const void* tx_buf,
                    uint32_t length) {
  SPI_Device_Info_t* dev = bus::spi_dev_entry(devnum);
  spi_databuf_t* data = bus::spi_buf_entry(devnum);
  if (!dev || !data) {
    LOG_Line(Log_ERROR, "spi_xfer_setup: no such devnum: " + UNum2Str(devnum));
    return;
  }
  xfer.tx_buf_ptr = reinterpret_cast<uintptr_t>(tx_buf);
  xfer.rx_buf_ptr = reinterpret_cast<uintptr_t>(rx_buf);
  xfer.len = std::min(length, kMaxTransfer);
  xfer.speed_hz = dev->spi_speed;
  xfer.delay_usecs = dev->spi_delay;
  xfer.bits_per_word = dev->spi_bpw;
  xfer.cs_change = 0;
  xfer.pad = 0;
  data->endidx = 0;
  data->posidx = 1;
}

// Sends the command full duplex from the device buffer into itself, so the reply replaces the
// command in buf. Returns the ioctl result, negative on failure.
int32_t spi_transfer(uint8_t devnum, const std::string& cmdseq) {
  if (!known_device(devnum, "spi_transfer")) return -1;
  std::string command = cmdseq;
  if (command.size() > kMaxCommand) {
    LOG_Line(Log_ERROR, "spi_transfer: transfer length to long");
    command.resize(kMaxCommand);
  }
  spi_databuf_t* data = bus::spi_buf_entry(devnum);
  std::memcpy(data->buf, command.data(), command.size());
  spi_ioc_transfer_t xfer;
  spi_xfer_setup(xfer, devnum, data->buf, data->buf, static_cast<uint32_t>(command.size()));
  int rc = os::ioctl(bus_fd(devnum), bus::spi_codes().message1, &xfer);
  if (rc < 0)
    LOG_Line(Log_ERROR, "SPI_transfer " + Num2Str(rc) + " devnum: " + UNum2Str(devnum) +
                            " spi_busnum: " + Num2Str(bus::spi_dev_entry(devnum)->spi_busnum) +
                            " spi_fd: " + Num2Str(bus_fd(devnum)) +
                            " cmdseq: " + Bytes2Hex(command));
  return rc;
}

void SPI_write(uint8_t devnum, uint16_t reg, uint16_t data) {
  // Only the low bytes go out: register 0x3E with data 0x1234 sends BE 34.
  const char command[] = {static_cast<char>(reg | kWriteBit), static_cast<char>(data)};
  int rc = spi_transfer(devnum, std::string(command, sizeof command));
  if (rc < 0)
    LOG_Line(Log_ERROR, "SPI_write Reg: 0x" + Num2Hex(reg, 4) + " Data: 0x" + Num2Hex(data, 4) +
                            " result " + Num2Str(rc));
}

uint8_t SPI_read(uint8_t devnum, uint16_t reg) {
  // Returns the byte clocked in while the register byte went out, or 0xFF on failure.
  if (spi_transfer(devnum, std::string(1, static_cast<char>(reg))) < 0) return 0xFF;
  return bus::spi_buf_entry(devnum)->buf[0];
}

// Unlike SPI_write, the frame lives on the stack and leaves buf's bytes alone, and mode and speed
// are reapplied before the message.
int32_t spi_reg_write(uint8_t devnum, uint16_t reg, uint16_t data) {
  if (!known_device(devnum, "spi_reg_write")) return -1;
  uint8_t frame[2] = {static_cast<uint8_t>(reg | kWriteBit), static_cast<uint8_t>(data)};
  spi_ioc_transfer_t xfer;
  spi_xfer_setup(xfer, devnum, frame, frame, sizeof frame);
  SPI_SetMode(devnum);
  return os::ioctl(bus_fd(devnum), bus::spi_codes().message1, &xfer);
}

uint8_t spi_reg_read(uint8_t devnum, uint16_t reg) {
  if (!known_device(devnum, "spi_reg_read")) return 0xFF;
  // The address goes out in the first transfer, the value comes back in the second,
  // with chip select held between them.
  uint8_t byte = static_cast<uint8_t>(reg);
  // Both transfers share one byte, so the value received in the second replaces the address.
  spi_ioc_transfer_t xfer[2];
  spi_xfer_setup(xfer[0], devnum, &byte, &byte, 1);
  spi_xfer_setup(xfer[1], devnum, &byte, &byte, 1);
  SPI_SetMode(devnum);
  // A failure returns 0xFF, the same value a register holding 0xFF returns.
  if (os::ioctl(bus_fd(devnum), bus::spi_codes().message2, xfer) < 0) return 0xFF;
  return byte;
}

}  // namespace pinwork
