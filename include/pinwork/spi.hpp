#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstddef>
#include <cstdint>
#include <pinwork/export.hpp>
#include <pinwork/isr.hpp>
#include <pinwork/types.hpp>

namespace pinwork {

// Threads: nothing here locks. The bus and device tables and above all the device's
// one data buffer are shared, so callers serialise their use of a device.

// The kernel's transfer record, byte for byte.
struct spi_ioc_transfer_t {
  uint64_t tx_buf_ptr;
  uint64_t rx_buf_ptr;
  uint32_t len;
  uint32_t speed_hz;
  uint16_t delay_usecs;
  uint8_t bits_per_word;
  uint8_t cs_change;
  uint32_t pad;
};
static_assert(sizeof(spi_ioc_transfer_t) == 32);

// A device's data buffer; empty when posidx is greater than endidx.
struct spi_databuf_t {
  uint8_t reg;
  uint8_t buf[64];
  int32_t posidx;
  int32_t endidx;
};
// A burst write sends reg and the data bytes as one run straight from the record.
static_assert(offsetof(spi_databuf_t, buf) == offsetof(spi_databuf_t, reg) + 1);

struct SPI_Bus_Info_t {
  int32_t spi_busnum;
  std::string spi_path;
  int32_t spi_fd;
  bool spi_opened;
};

struct SPI_Device_Info_t {
  int32_t spi_busnum;
  uint8_t spi_LSB_FIRST;
  uint8_t spi_bpw;
  uint16_t spi_delay;
  uint32_t spi_speed;
  uint8_t spi_mode;
  uint32_t spi_IOC_mode;
  int32_t dev_gpio_ook;
  int32_t dev_gpio_en;
  isr_t dev_isr;
};

/// Computes the request codes of the SPI and USB reset requests (done at start).
PINWORK_API void spi_ioc_codes_init();
/// Sets device devnum (1) to mode 0, 8 bits, 1 MHz, 5 us delay, on bus devnum.
PINWORK_API void SPI_Dev_Init(uint8_t devnum);
/// Opens /dev/spidev0.N (N = busnum) and applies the settings of device busnum + 1 to it.
PINWORK_API void SPI_Bus_Init(uint8_t busnum);
/// SPI_Dev_Init of every device.
PINWORK_API void spi_dev_init_all();
/// SPI_Bus_Init of buses 0 and 1.
PINWORK_API void spi_bus_init_all();
/// SPI_Bus_Close of buses 0 and 1.
PINWORK_API void spi_bus_close_all();
/// Closes a bus; its descriptor becomes -1 and its path empty.
PINWORK_API void SPI_Bus_Close(uint8_t busnum);
/// Sets the bus of a device to the device's mode and maximum speed (when the bus is open).
PINWORK_API void SPI_SetMode(uint8_t devnum);
/// Fills a transfer record from the device's settings (length at most 65); empties its buffer.
PINWORK_API void spi_xfer_setup(spi_ioc_transfer_t& xfer, uint8_t devnum, void* rx_buf,
                                const void* tx_buf, uint32_t length);
/// Sends the command bytes (at most 64) full duplex; the received bytes replace them in
/// the device buffer. The request's result.
PINWORK_API int32_t spi_transfer(uint8_t devnum, const std::string& cmdseq);
/// Sends (reg OR 0x80) and the data's low byte with spi_transfer.
PINWORK_API void SPI_write(uint8_t devnum, uint16_t reg, uint16_t data);
/// Sends the register byte alone; the byte received meanwhile, 0xFF on failure.
PINWORK_API uint8_t SPI_read(uint8_t devnum, uint16_t reg);
/// Writes one register in one transfer; the request's result.
PINWORK_API int32_t spi_reg_write(uint8_t devnum, uint16_t reg, uint16_t data);
/// Reads one register with two transfers in one message; 0xFF on failure.
PINWORK_API uint8_t spi_reg_read(uint8_t devnum, uint16_t reg);
/// Sends (reg OR 0x80) and the first count bytes of the device buffer.
PINWORK_API void SPI_BurstWriteBuffer(uint8_t devnum, uint8_t reg, int32_t count);
/// Reads count bytes (at most 64) from reg into the device buffer, unless bytes are still buffered.
PINWORK_API void SPI_BurstReadBuffer(uint8_t devnum, uint8_t reg, int32_t count);
/// Burst write or read through the device buffer (write to 0x7F also sets 0x3E to count).
PINWORK_API void SPI_StartBurst(uint8_t devnum, uint16_t reg, bool write, int32_t count);
/// The next buffered byte, 0xFF when none is left.
PINWORK_API uint8_t spi_buf_next_byte(uint8_t devnum);
/// Empties the device buffer.
PINWORK_API void spi_buf_clear(uint8_t devnum);
/// The first count bytes (at most 64) of the device buffer whatever its read position:
/// after spi_transfer, the bytes received. Empty for a device the tables do not hold.
PINWORK_API std::string spi_buf_bytes(uint8_t devnum, uint32_t count);
/// The settings of a device, to change them (nullptr for a device the tables do not
/// hold): spi_busnum picks the bus of its next transfers; mode and speed reach the bus
/// with SPI_SetMode.
PINWORK_API SPI_Device_Info_t* spi_dev_settings(uint8_t devnum);
/// Dumps a transfer record at debug level.
PINWORK_API void SPI_Show_Xfer(const spi_ioc_transfer_t& xfer);
/// Dumps a bus record at debug level.
PINWORK_API void SPI_Show_Bus(const SPI_Bus_Info_t& bus, int32_t idx);
/// Dumps a device record at debug level.
PINWORK_API void SPI_Show_Dev(const SPI_Device_Info_t& dev, int32_t idx);
/// Dumps a data buffer at debug level.
PINWORK_API void SPI_Show_Buffer(const spi_databuf_t& data);

}  // namespace pinwork
