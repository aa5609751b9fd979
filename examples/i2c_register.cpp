// Reads register 0x05 (the month) of the clock chip at address 0x68 on the board's I2C bus.
//   PINWORK_SIM=pi2b ./pinwork-i2c-register
#include <iostream>
#include <pinwork/pinwork.hpp>

using namespace pinwork;

int main() {
  if (!board_supported()) return 1;
  databuf_t data{};
  data.hdl = -1;
  data.busnum = rpi_i2c_bus(1);
  int32_t result = i2c_bus_read(0x68, 0x05, data, 1, 0);
  i2c_close_entry(data);
  if (result != 0) return 1;  // the library has logged what failed
  std::cout << "bus " << data.busnum << ", device 0x68, register 0x05: 0x"
            << Num2Hex(data.buf[0], 2) << '\n';
}
