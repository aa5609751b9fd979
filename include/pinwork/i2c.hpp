#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstddef>
#include <cstdint>
#include <pinwork/export.hpp>
#include <pinwork/types.hpp>

namespace pinwork {

// Threads: nothing here locks. The library's two bus entries are shared, so callers on
// several threads serialise their use of one bus; a caller-owned record is its owner's.

// One I2C transfer on bus busnum through the handle hdl (-1 when not open).
struct databuf_t {
  uint32_t lgt;
  int32_t hdl;
  int32_t busnum;
  uint8_t reg;
  uint8_t buf[128];
};
// A register write sends reg and the data bytes as one run straight from the record.
static_assert(offsetof(databuf_t, buf) == offsetof(databuf_t, reg) + 1);

/// Puts the library's entry of bus busnum (0 or 1) into its closed, empty state.
PINWORK_API void i2c_init_entry(uint8_t busnum);
/// Resets the entries of buses 0 and 1.
PINWORK_API void i2c_init();
/// Closes the record's handle (never descriptor 0) and marks it closed.
PINWORK_API void i2c_close_entry(databuf_t& data);
/// Closes the entries of buses 0 and 1.
PINWORK_API void i2c_close();
/// Opens /dev/i2c-N (N the record's busnum) unless the record's handle is already open.
PINWORK_API void i2c_start(databuf_t& data);
/// Reads length bytes (at most 128) of register reg (0xFFFF: none) of device adr into data.buf.
/// 0 done, a negative system result, or the count of a short read.
PINWORK_API int32_t i2c_bus_read(uint16_t adr, uint16_t reg, databuf_t& data, uint8_t length,
                                 int32_t testnr);
/// Writes reg (unless 0xFFFF) and the first length bytes of data.buf; -1 when length is over 128.
PINWORK_API int32_t i2c_bus_write(uint16_t adr, uint16_t reg, databuf_t& data, uint8_t length,
                                  int32_t testnr);
/// Reads on the board's bus: the bytes read (length of them, at most 128; fewer after a
/// short read, whose missing bytes are left out), empty on failure.
PINWORK_API std::string i2c_string_read(uint16_t adr, uint16_t reg, uint8_t length, int32_t testnr);
/// Writes the bytes of data (at most 128) on the board's bus; result as i2c_bus_write.
PINWORK_API int32_t i2c_string_write(uint16_t adr, uint16_t reg, const std::string& data,
                                     int32_t testnr);
/// Dumps the record at debug level.
PINWORK_API void i2c_show_struct(const databuf_t& data);
/// Dumps the data bytes at debug level, only when the threshold lets debug lines through.
PINWORK_API void i2c_show_data(const databuf_t& data);
/// Prints the bytes in hexadecimal, or "device is not responding" when there are none.
PINWORK_API void i2c_show_answer(const std::string& bytes);
/// Reads and writes register 5 of the clock chip at 0x68 on the board's bus.
PINWORK_API void i2c_test();

}  // namespace pinwork
