#pragma once

// The simulated spidev buses. Each chip select (/dev/spidev0.0, /dev/spidev0.1) is an
// SpiBus that records every message and hands each transfer to the SpiDevice attached
// to it. Device models (a port expander, a radio chip) derive from SpiDevice and attach
// themselves with spi_bus(board, chip_select)->attach(...).

#include <cstdint>
#include <memory>
#include <mutex>
#include <pinwork/sim.hpp>
#include <string>
#include <vector>

#include "sim/board.hpp"

namespace pinwork::sim {

// A chip on one chip select. A message is select(), one transfer() per transfer record
// (chip select stays active between them), then deselect().
class SpiDevice {
 public:
  virtual ~SpiDevice() = default;
  virtual void select() {}
  virtual void deselect() {}
  // Full duplex: miso gets as many bytes as mosi holds. The two never alias.
  virtual void transfer(const uint8_t* mosi, uint8_t* miso, size_t length) = 0;
};

// Answers with the bytes it was sent, unless replies were queued: those go out first,
// one per clocked byte.
class SpiLoopback : public SpiDevice {
 public:
  void transfer(const uint8_t* mosi, uint8_t* miso, size_t length) override;
  void queue_reply(const std::string& bytes);

 private:
  std::mutex mutex_;
  std::string pending_;
};

class SpiBus {
 public:
  SpiBus();

  // Replaces the chip on this chip select; nullptr puts the loopback back.
  void attach(std::shared_ptr<SpiDevice> device);
  std::shared_ptr<SpiDevice> device();
  SpiLoopback& loopback() { return *loopback_; }

  // Runs one message (each record's sent bytes filled in, received filled here) and
  // records it.
  void message(std::vector<SpiTransferRecord>& transfers);

  void set_mode(uint8_t mode);
  void set_max_speed(uint32_t hz);
  SpiBusState state();
  void clear_messages();

 private:
  std::mutex mutex_;
  std::shared_ptr<SpiLoopback> loopback_;
  std::shared_ptr<SpiDevice> device_;
  SpiBusState state_;
};

// The bus behind /dev/spidev0.<chip_select>, or nullptr when the board has none.
SpiBus* spi_bus(Board& board, int chip_select);

void install_spi_models(Board& board);

}  // namespace pinwork::sim
