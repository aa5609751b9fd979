#include "bus/spi_tables.hpp"

#include <linux/spi/spidev.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <cstddef>
#include <cstring>

namespace pinwork {

// The transfer record goes to the kernel unchanged.
static_assert(sizeof(spi_ioc_transfer_t) == sizeof(spi_ioc_transfer));
static_assert(offsetof(spi_ioc_transfer_t, tx_buf_ptr) == offsetof(spi_ioc_transfer, tx_buf));
static_assert(offsetof(spi_ioc_transfer_t, rx_buf_ptr) == offsetof(spi_ioc_transfer, rx_buf));
static_assert(offsetof(spi_ioc_transfer_t, len) == offsetof(spi_ioc_transfer, len));
static_assert(offsetof(spi_ioc_transfer_t, speed_hz) == offsetof(spi_ioc_transfer, speed_hz));
static_assert(offsetof(spi_ioc_transfer_t, delay_usecs) == offsetof(spi_ioc_transfer, delay_usecs));
static_assert(offsetof(spi_ioc_transfer_t, bits_per_word) ==
              offsetof(spi_ioc_transfer, bits_per_word));
static_assert(offsetof(spi_ioc_transfer_t, cs_change) == offsetof(spi_ioc_transfer, cs_change));

namespace {

// The kernel's request encoding: direction, argument size, type, number.
constexpr uint32_t kWrite = 1;
constexpr uint32_t kRead = 2;
constexpr uint32_t ioc(uint32_t dir, uint32_t type, uint32_t nr, uint32_t size) {
  return dir << 30 | size << 16 | type << 8 | nr;
}
constexpr uint32_t kSpiType = 'k';
constexpr uint32_t spi_message(uint32_t transfers) {
  return ioc(kWrite, kSpiType, 0, transfers * sizeof(spi_ioc_transfer_t));
}

static_assert(ioc(kWrite, kSpiType, 1, 1) == SPI_IOC_WR_MODE);
static_assert(ioc(kWrite, kSpiType, 4, 4) == SPI_IOC_WR_MAX_SPEED_HZ);
static_assert(ioc(kRead, kSpiType, 1, 1) == SPI_IOC_RD_MODE);
static_assert(spi_message(1) == SPI_IOC_MESSAGE(1));
static_assert(spi_message(2) == SPI_IOC_MESSAGE(2));
static_assert(ioc(0, 'U', 20, 0) == USBDEVFS_RESET);

}  // namespace

namespace bus {

namespace {

// Device numbers start at 1; the tables hold device 1 only.
constexpr int kFirstDevice = 1;
constexpr int kDevices = 1;
constexpr int kBuses = 2;

struct SpiTables {
  SpiRequestCodes codes{};
  SPI_Bus_Info_t bus[kBuses]{};
  SPI_Device_Info_t dev[kDevices]{};
  spi_databuf_t buf[kDevices]{};
};

// Never destroyed: the library exit closes the buses at process end.
SpiTables& tables() {
  static auto* instance = new SpiTables;
  return *instance;
}

}  // namespace

const SpiRequestCodes& spi_codes() { return tables().codes; }

SPI_Bus_Info_t* spi_bus_entry(int busnum) {
  return busnum >= 0 && busnum < kBuses ? &tables().bus[busnum] : nullptr;
}

SPI_Device_Info_t* spi_dev_entry(int devnum) {
  int index = devnum - kFirstDevice;
  return index >= 0 && index < kDevices ? &tables().dev[index] : nullptr;
}

spi_databuf_t* spi_buf_entry(int devnum) {
  int index = devnum - kFirstDevice;
  return index >= 0 && index < kDevices ? &tables().buf[index] : nullptr;
}

SPI_Bus_Info_t* spi_bus_of(int devnum) {
  SPI_Device_Info_t* dev = spi_dev_entry(devnum);
  return dev ? spi_bus_entry(dev->spi_busnum) : nullptr;
}

// Closed buses hold descriptor -1 and empty buffers posidx 1, endidx 0, so that nothing
// reaches descriptor 0 or hands out a byte before the start has set the tables up.
void spi_reset_tables() {
  SpiTables& t = tables();
  t.codes = {};
  for (int b = 0; b < kBuses; ++b) t.bus[b] = {b, "", -1, false};
  for (int d = 0; d < kDevices; ++d) {
    std::memset(&t.dev[d], 0, sizeof t.dev[d]);
    t.dev[d].dev_isr.gpio = -1;
    t.dev[d].dev_isr.fd = -1;
    std::memset(&t.buf[d], 0, sizeof t.buf[d]);
    t.buf[d].posidx = 1;
  }
}

}  // namespace bus

void spi_ioc_codes_init() {
  bus::SpiRequestCodes& codes = bus::tables().codes;
  codes.wr_mode = ioc(kWrite, kSpiType, 1, 1);
  codes.wr_max_speed_hz = ioc(kWrite, kSpiType, 4, 4);
  codes.rd_mode = ioc(kRead, kSpiType, 1, 1);
  codes.message1 = spi_message(1);
  codes.message2 = spi_message(2);
  codes.usbdevfs_reset = ioc(0, 'U', 20, 0);
}

}  // namespace pinwork
