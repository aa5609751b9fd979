/*
 * Reads and writes I2C devices through Linux i2c-dev, with one databuf_t record for each of buses
 * 0 and 1. A record's handle is opened on first use by i2c_start and stays open until it is
 * closed. Each transfer first selects the device address with I2C_SLAVE. A read then writes the
 * register byte and reads the data; a write sends the register and data in one write. The string
 * helpers go through the record that i2c_board_entry picks.
 */
#include <fcntl.h>
#include <linux/i2c-dev.h>

#include <algorithm>
#include <cstring>

#include "base/os.hpp"
#include "bus/i2c_table.hpp"

namespace pinwork {

namespace {

// This is the largest transfer in bytes; lengths arrive as uint8_t, so up to 255 can be asked for.
constexpr uint32_t kMaxLength = 128;
// This register value means that no register byte is sent before the data.
constexpr uint16_t kNoRegister = 0xFFFF;

databuf_t g_i2c_buf[2];

std::string where(uint16_t adr, uint16_t reg, int rc) {
  return "(Adr:0x" + Num2Hex(adr, 2) + " Reg:0x" + Num2Hex(reg, 2) + " Result:" + Num2Str(rc) + ")";
}

// i2c-dev takes the device address as the request's argument value.
int select_device(const databuf_t& data, uint16_t adr) {
  return os::ioctl(data.hdl, I2C_SLAVE, reinterpret_cast<void*>(static_cast<uintptr_t>(adr)));
}

}  // namespace

namespace bus {

// Entry 0 is used when rpi_i2c_bus(1) returns 0, and entry 1 for any other value.
databuf_t& i2c_board_entry() { return g_i2c_buf[rpi_i2c_bus(1) == 0 ? 0 : 1]; }

}  // namespace bus

void i2c_init_entry(uint8_t busnum) {
  // Bus numbers above 1 have no record and are ignored; an hdl of -1 marks a record as not open.
  if (busnum > 1) return;
  databuf_t& entry = g_i2c_buf[busnum];
  std::memset(&entry, 0, sizeof entry);
  entry.hdl = -1;
  entry.busnum = busnum;
}

void i2c_init() {
  i2c_init_entry(0);
  i2c_init_entry(1);
}

void i2c_close_entry(databuf_t& data) {
  // The descriptor is closed only on an ARM target, but the handle is forgotten on every target.
  if (target_is_arm() && data.hdl > 0) os::close(data.hdl);
  data.hdl = -1;
}

void i2c_close() {
  i2c_close_entry(g_i2c_buf[0]);
  i2c_close_entry(g_i2c_buf[1]);
}

void i2c_start(databuf_t& data) {
  // Off ARM no device is opened, so the handle stays -1 and the line is logged as an error.
  if (target_is_arm() && data.hdl < 0)
    data.hdl = os::open(("/dev/i2c-" + std::to_string(data.busnum)).c_str(), O_RDWR | O_CLOEXEC);
  LOG_Line(data.hdl < 0 ? Log_ERROR : LOG_DEBUG,
           "i2c_start (busnum: 0x" + Num2Hex(static_cast<uint32_t>(data.busnum), 2) +
               " Handle: " + Num2Str(data.hdl) + ")");
}

int32_t i2c_bus_read(uint16_t adr, uint16_t reg, databuf_t& data, uint8_t length, int32_t testnr) {
  data.lgt = length;
  data.reg = static_cast<uint8_t>(reg);
  // A read that is too long is clamped to 128 and still done, whereas a write that is too long is
  // refused.
  if (data.lgt > kMaxLength) {
    LOG_Line(Log_ERROR, "i2c_bus_read Length to big (Adr:0x" + Num2Hex(adr, 2) + " Reg:0x" +
                            Num2Hex(reg, 2) + ")" + " got: " + UNum2Str(length) + " max: " + "128");
    data.lgt = kMaxLength;
  }
  // A nonzero testnr only resets the global record of data's bus number, with no transfer, and
  // reports success.
  if (testnr != 0) {
    // The reset forgets the handle, so close it first rather than leak it.
    if (data.busnum == 0 || data.busnum == 1) {
      i2c_close_entry(g_i2c_buf[data.busnum]);
      i2c_init_entry(static_cast<uint8_t>(data.busnum));
    }
    return 0;
  }
  if (data.hdl < 0) i2c_start(data);
  int rc = select_device(data, adr);
  if (rc < 0) {
    LOG_Line(Log_ERROR, "i2c_bus_read Failed to select device " + where(adr, reg, rc));
    return rc;
  }
  if (reg != kNoRegister) {
    ssize_t written = os::write(data.hdl, &data.reg, 1);
    if (written != 1) {
      LOG_Line(Log_ERROR, "i2c_bus_read Failed to write Register " +
                              where(adr, reg, static_cast<int>(written)));
      return static_cast<int32_t>(written);
    }
  }
  // Return rule: negative when a step fails, the byte count of a short read (asking for 4 and
  // getting 3 returns 3), and 0 when everything came.
  auto got = static_cast<int>(os::read(data.hdl, data.buf, data.lgt));
  if (got < 0) {
    LOG_Line(Log_ERROR, "i2c_bus_read Failed to read device " + where(adr, reg, got) +
                            " Hdl: " + Num2Str(data.hdl));
    return got;
  }
  if (static_cast<uint32_t>(got) != data.lgt) {
    LOG_Line(Log_ERROR, "i2c_bus_read Short read from device " + where(adr, reg, got) +
                            " Hdl: " + Num2Str(data.hdl) + " expected: " + UNum2Str(data.lgt) +
                            " got: " + Num2Str(got));
    return got;
  }
  return 0;
}

int32_t i2c_bus_write(uint16_t adr, uint16_t reg, databuf_t& data, uint8_t length, int32_t) {
  data.lgt = length;
  if (data.lgt > kMaxLength) {
    LOG_Line(Log_ERROR,
             "i2c_bus_write Data Length to big: " + UNum2Str(length) + " max cnt: " + "128");
    return -1;
  }
  data.reg = static_cast<uint8_t>(reg);
  if (data.hdl < 0) i2c_start(data);
  int rc = select_device(data, adr);
  if (rc < 0) {
    LOG_Line(Log_ERROR, "i2c_bus_write Failed to open device " + where(adr, reg, rc) +
                            " Hdl: " + Num2Str(data.hdl));
    return rc;
  }
  // reg lies right before buf, so the register and its data go out in one write.
  auto sent = static_cast<int>(reg == kNoRegister ? os::write(data.hdl, data.buf, data.lgt)
                                                  : os::write(data.hdl, &data.reg, data.lgt + 1));
  if (sent < 0) {
    LOG_Line(Log_ERROR, "i2c_bus_write Failed to write to device " + where(adr, reg, sent) +
                            " Hdl: " + Num2Str(data.hdl));
    return sent;
  }
  // A write counts as whole if it sent lgt or lgt + 1 bytes; with register 5 and 2 data bytes,
  // three bytes go out: the register, then buf.
  if (static_cast<uint32_t>(sent) == data.lgt || static_cast<uint32_t>(sent) == data.lgt + 1)
    return 0;
  LOG_Line(Log_ERROR, "i2c_bus_write Short write to device " + where(adr, reg, sent) +
                          " Hdl: " + Num2Str(data.hdl) + " expected: " + UNum2Str(data.lgt + 1) +
                          " got: " + Num2Str(sent));
  return sent;
}

std::string i2c_string_read(uint16_t adr, uint16_t reg, uint8_t length, int32_t testnr) {
  databuf_t& entry = bus::i2c_board_entry();
  if (length > kMaxLength) {
    LOG_Line(Log_ERROR,
             "i2c_string_read Data Length to big: " + UNum2Str(length) + " max cnt: " + "128");
    entry.lgt = kMaxLength;
  }
  const int32_t result = i2c_bus_read(adr, reg, entry, length, testnr);
  // Any failed step gives an empty string, which i2c_show_answer prints as "device is not
  // responding".
  if (result < 0) return {};
  // A short read gives only the bytes that came: the rest of the buffer is stale.
  const uint32_t count =
      result > 0 ? static_cast<uint32_t>(result) : std::min<uint32_t>(length, kMaxLength);
  // Example: a length of 200 reads 128 bytes, clamped by i2c_bus_read, and returns those 128.
  return std::string(reinterpret_cast<const char*>(entry.buf), count);
}

int32_t i2c_string_write(uint16_t adr, uint16_t reg, const std::string& data, int32_t testnr) {
  databuf_t& entry = bus::i2c_board_entry();
  // Unlike the read, a string that is too long is refused before any byte is copied.
  if (data.size() > kMaxLength) {
    LOG_Line(Log_ERROR, "i2c_string_write Data Length to big: " + UNum2Str(data.size()) +
                            " max cnt: " + "128");
    return -1;
  }
  entry.reg = static_cast<uint8_t>(reg);
  entry.lgt = static_cast<uint32_t>(data.size());
  // The data goes into the record's buffer, from which i2c_bus_write sends it after the register
  // byte.
  std::memcpy(entry.buf, data.data(), data.size());
  return i2c_bus_write(adr, reg, entry, static_cast<uint8_t>(entry.lgt), testnr);
}

}  // namespace pinwork
