#pragma once

// The port expander of the digital I/O board on one chip select: up to four chips,
// told apart by the hardware address in the opcode once IOCON.HAEN is set. Port A
// drives the outputs; port B reads the inputs, which pull their pin low when active.

#include <array>
#include <cstdint>
#include <mutex>

#include "sim/spi_device.hpp"

namespace pinwork::sim {

class PifaceModel : public SpiDevice {
 public:
  static constexpr unsigned kBoards = 4;
  static constexpr uint8_t kRegisters = 0x16;

  explicit PifaceModel(unsigned boards);

  void select() override;
  void transfer(const uint8_t* mosi, uint8_t* miso, size_t length) override;

  void set_active_inputs(unsigned board, uint8_t mask);
  uint8_t reg(unsigned board, uint8_t address);

 private:
  struct Chip {
    std::array<uint8_t, kRegisters> regs{};
    uint8_t active_inputs = 0;
  };

  uint8_t clock_byte(uint8_t mosi);
  uint8_t read_register(const Chip& chip, uint8_t address) const;
  void write_register(Chip& chip, uint8_t address, uint8_t value);
  bool selected(unsigned board) const;

  std::mutex mutex_;
  std::array<Chip, kBoards> chips_;
  unsigned boards_;
  // Frame position since chip select: 0 opcode, 1 register, then data.
  size_t position_ = 0;
  uint8_t opcode_ = 0;
  uint8_t register_ = 0;
};

}  // namespace pinwork::sim
