#pragma once

// The simulated i2c-dev buses /dev/i2c-0 and /dev/i2c-1. Each bus holds device models
// by 7-bit address; a transfer to an address without a device fails as the adapter
// reports a missing acknowledge. The bus records every write a device received.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/board.hpp"

namespace pinwork::sim {

class I2cDevice {
 public:
  virtual ~I2cDevice() = default;
  // One write transfer addressed to the device.
  virtual void write(const uint8_t* data, size_t length) = 0;
  // One read transfer: the device fills all length bytes.
  virtual void read(uint8_t* data, size_t length) = 0;
};

// A chip of 256 byte registers: the first byte of a write sets the register pointer,
// further bytes are stored from it on; reads go on from the pointer. Both wrap at 256.
class I2cRegisterFile : public I2cDevice {
 public:
  void write(const uint8_t* data, size_t length) override;
  void read(uint8_t* data, size_t length) override;
  void set(uint8_t first, const std::string& bytes);
  std::string get(uint8_t first, size_t count);

 private:
  std::mutex mutex_;
  uint8_t registers_[256] = {};
  uint8_t pointer_ = 0;
};

class I2cBus {
 public:
  void attach(uint16_t address, std::shared_ptr<I2cDevice> device);
  void detach(uint16_t address);
  std::shared_ptr<I2cDevice> device(uint16_t address);

  // The kernel's results: the byte count, or -errno.
  ssize_t write(uint16_t address, const uint8_t* data, size_t length);
  ssize_t read(uint16_t address, uint8_t* data, size_t length);

  std::vector<std::string> frames(uint16_t address);
  void set_transfer_limit(uint16_t address, int limit);

 private:
  std::mutex mutex_;
  std::map<uint16_t, std::shared_ptr<I2cDevice>> devices_;
  std::map<uint16_t, std::vector<std::string>> frames_;
  std::map<uint16_t, int> limits_;
};

// The bus behind /dev/i2c-<number>, or nullptr when the board has none.
I2cBus* i2c_bus(Board& board, int number);

void install_i2c_models(Board& board);

}  // namespace pinwork::sim
