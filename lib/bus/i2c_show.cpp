/*
 * Gives debug dumps of an I2C record, plain printing of a read's answer, and a short read-write
 * exercise against one device.
 */
#include <cstdio>

#include "base/print.hpp"
#include "bus/i2c_table.hpp"

namespace pinwork {

namespace {

constexpr uint32_t kRecordSize = 144;

void write_bytes(const databuf_t& data) {
  // Prints lgt bytes as hex pairs, never past the buffer's end, then ends the line.
  for (uint32_t i = 0; i < data.lgt && i < sizeof data.buf; ++i)
    LOG_Write(LOG_DEBUG, Num2Hex(data.buf[i], 2) + " ");
  LOG_Line(LOG_DEBUG, "");
}

}  // namespace

void i2c_show_struct(const databuf_t& data) {
  // The size shown is the fixed kRecordSize, not one measured from the record.
  LOG_Line(LOG_DEBUG, "I2C Struct:    0x" + Num2Hex(reinterpret_cast<uintptr_t>(&data), 8) +
                          " struct size: 0x" + Num2Hex(kRecordSize, 4));
  LOG_Line(LOG_DEBUG, " .hdl:           " + Num2Str(data.hdl));
  LOG_Line(LOG_DEBUG, " .busnum:        " + Num2Str(data.busnum));
  LOG_Line(LOG_DEBUG, " .lgt:           " + UNum2Str(data.lgt));
  LOG_Line(LOG_DEBUG, " .reg:         0x" + Num2Hex(data.reg, 2));
  LOG_Write(LOG_DEBUG, " .buf:         0x");
  write_bytes(data);
}

void i2c_show_data(const databuf_t& data) {
  // Nothing is printed unless the log level is debug or lower.
  if (LOG_GetLevel() > LOG_DEBUG) return;
  write_bytes(data);
}

void i2c_show_answer(const std::string& bytes) {
  std::string line = bytes.empty() ? "device is not responding" : Bytes2Hex(bytes);
  // The answer is printed directly, not through the log, so it shows at any log level.
  base::print_line(line);
}

void i2c_test() {
  constexpr uint16_t kClockChip = 0x68;
  constexpr uint16_t kRegister = 5;
  i2c_show_answer(i2c_string_read(kClockChip, kRegister, 2, 0));
  i2c_string_write(kClockChip, kRegister, std::string("\x08\x12", 2), 0);
  i2c_show_answer(i2c_string_read(kClockChip, kRegister, 2, 0));
  i2c_string_write(kClockChip, kRegister, std::string("\x07\x13", 2), 0);
  // The level is raised only for the dump, then set to warning rather than to what it was before.
  LOG_SetLevel(LOG_DEBUG);
  i2c_show_struct(bus::i2c_board_entry());
  LOG_SetLevel(Log_WARNING);
}

}  // namespace pinwork
