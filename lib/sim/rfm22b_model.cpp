/*
 * Simulates a radio chip on SPI bus 0. Each frame starts with an address byte, where bit 7 marks a
 * write and the low 7 bits name the register; the data bytes that follow read or write consecutive
 * registers.
 */
#include "sim/rfm22b_model.hpp"

#include <pinwork/sim.hpp>

namespace pinwork::sim {

namespace {
// An undriven MISO line reads high.
constexpr uint8_t kIdle = 0xFF;
}  // namespace

RadioModel::RadioModel(uint8_t version) { regs_[kVersionRegister] = version; }

void RadioModel::select() {
  std::lock_guard<std::mutex> hold(mutex_);
  position_ = 0;
}

void RadioModel::transfer(const uint8_t* mosi, uint8_t* miso, size_t length) {
  std::lock_guard<std::mutex> hold(mutex_);
  for (size_t i = 0; i < length; ++i) {
    miso[i] = kIdle;
    if (position_++ == 0) {
      write_ = (mosi[i] & 0x80) != 0;
      register_ = mosi[i] & 0x7F;
      continue;
    }
    if (!write_)
      miso[i] = regs_[register_];
    else if (register_ != kVersionRegister)  // fixed in silicon
      regs_[register_] = mosi[i];
    // The register wraps at 0x80, so a read from 0x7F continues at 0x00. MISO stays 0xFF for the
    // address byte and during writes.
    register_ = (register_ + 1) & 0x7F;
  }
}

void rfm22b_attach(uint8_t version) {
  Board* board = current();
  if (SpiBus* bus = board ? spi_bus(*board, 0) : nullptr)
    bus->attach(std::make_shared<RadioModel>(version));
}

}  // namespace pinwork::sim
