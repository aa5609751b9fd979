#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "sim/spi_device.hpp"

namespace pinwork::sim {

// The radio chip: a register file whose device version register (0x01) is fixed.
// The first byte of a frame is the register address, bit 7 set for a write.
class RadioModel : public SpiDevice {
 public:
  explicit RadioModel(uint8_t version);

  void select() override;
  void transfer(const uint8_t* mosi, uint8_t* miso, size_t length) override;

 private:
  static constexpr uint8_t kVersionRegister = 0x01;
  std::mutex mutex_;
  std::array<uint8_t, 128> regs_{};
  size_t position_ = 0;
  bool write_ = false;
  uint8_t register_ = 0;
};

}  // namespace pinwork::sim
