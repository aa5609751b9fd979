#pragma once

// The SPI tables and request codes, shared by the SPI operations and by the device
// drivers built on them (they read the received bytes from a device's buffer).

#include <pinwork/pinwork.hpp>

namespace pinwork::bus {

struct SpiRequestCodes {
  uint32_t wr_mode;
  uint32_t wr_max_speed_hz;
  uint32_t rd_mode;
  uint32_t message1;
  uint32_t message2;
  uint32_t usbdevfs_reset;
};

// Computed at start by spi_ioc_codes_init; all 0 before.
const SpiRequestCodes& spi_codes();

// Entries by number; nullptr for a number the tables do not hold.
SPI_Bus_Info_t* spi_bus_entry(int busnum);
SPI_Device_Info_t* spi_dev_entry(int devnum);
spi_databuf_t* spi_buf_entry(int devnum);
// The bus entry of a device (nullptr when either is not in the tables).
SPI_Bus_Info_t* spi_bus_of(int devnum);

// Every table entry and code back to the state before start.
void spi_reset_tables();

}  // namespace pinwork::bus
