/*
 * Simulates up to four port-expander chips sharing SPI bus 0's chip select. select restarts a
 * frame, and transfer clocks each byte through a state machine: first an opcode, then a register
 * address, then data bytes that each chip the opcode selects reads or writes. GPIO reads are
 * computed from the chip's direction, pull-up, polarity and output latch registers and from the
 * inputs tests mark active.
 */
#include "sim/piface_model.hpp"

#include <pinwork/sim.hpp>

namespace pinwork::sim {

namespace {

// In this register layout each port's A and B registers are adjacent, so adding the port index 0
// or 1 to an A address gives the matching register.
constexpr uint8_t kIODIRA = 0x00;
constexpr uint8_t kIPOLA = 0x02;
constexpr uint8_t kIOCONA = 0x0A;
constexpr uint8_t kIOCONB = 0x0B;
constexpr uint8_t kGPPUA = 0x0C;
constexpr uint8_t kINTFA = 0x0E;
constexpr uint8_t kINTCAPB = 0x11;
constexpr uint8_t kGPIOA = 0x12;
constexpr uint8_t kGPIOB = 0x13;
constexpr uint8_t kOLATA = 0x14;
constexpr uint8_t kHAEN = 0x08;
constexpr uint8_t kSEQOP = 0x20;
// An undriven MISO line reads high.
constexpr uint8_t kIdle = 0xFF;

std::shared_ptr<PifaceModel> attached_piface() {
  Board* board = current();
  SpiBus* bus = board ? spi_bus(*board, 0) : nullptr;
  return bus ? std::dynamic_pointer_cast<PifaceModel>(bus->device()) : nullptr;
}

}  // namespace

// The count is clamped to kBoards, so 6 becomes 4. All four chips start with both direction
// registers at 0xFF, which makes every pin an input.
PifaceModel::PifaceModel(unsigned boards) : boards_(boards > kBoards ? kBoards : boards) {
  for (Chip& chip : chips_) chip.regs[kIODIRA] = chip.regs[kIODIRA + 1] = 0xFF;
}

void PifaceModel::select() {
  std::lock_guard<std::mutex> hold(mutex_);
  position_ = 0;
}

void PifaceModel::transfer(const uint8_t* mosi, uint8_t* miso, size_t length) {
  std::lock_guard<std::mutex> hold(mutex_);
  for (size_t i = 0; i < length; ++i) miso[i] = clock_byte(mosi[i]);
}

// The opcode's high nibble must be 0x4 and bits 1 to 3 hold the address, so 0x45 addresses chip 2
// and asks for a read. A chip with HAEN clear answers every such opcode.
bool PifaceModel::selected(unsigned board) const {
  if ((opcode_ & 0xF0) != 0x40) return false;
  // Until hardware addressing is on, a chip ignores the address bits of the opcode.
  const unsigned address = (opcode_ >> 1) & 7;
  return (chips_[board].regs[kIOCONA] & kHAEN) == 0 || address == board;
}

uint8_t PifaceModel::clock_byte(uint8_t mosi) {
  const size_t position = position_++;
  if (position == 0) {
    opcode_ = mosi;
    return kIdle;
  }
  if (position == 1) {
    register_ = mosi;
    return kIdle;
  }
  const bool read = (opcode_ & 1) != 0;
  uint8_t miso = kIdle;
  bool sequential = true;
  // On a read the last selected chip's value wins; with HAEN clear, every chip takes a write. The
  // last selected chip's SEQOP bit decides whether the address advances. With no chip selected it
  // advances anyway, and 0x15 wraps to 0x00.
  for (unsigned board = 0; board < boards_; ++board) {
    if (!selected(board)) continue;
    Chip& chip = chips_[board];
    if (read)
      miso = read_register(chip, register_);
    else
      write_register(chip, register_, mosi);
    sequential = (chip.regs[kIOCONA] & kSEQOP) == 0;
  }
  if (sequential) register_ = static_cast<uint8_t>((register_ + 1) % kRegisters);
  return miso;
}

uint8_t PifaceModel::read_register(const Chip& chip, uint8_t address) const {
  if (address >= kRegisters) return 0;
  if (address != kGPIOA && address != kGPIOB) return chip.regs[address];
  const unsigned port = address - kGPIOA;
  const uint8_t inputs = chip.regs[kIODIRA + port];
  // Only port B is wired; a pin that nothing pulls low reads high only through its pull-up.
  const uint8_t active = port == 1 ? chip.active_inputs : 0;
  const uint8_t pins = static_cast<uint8_t>(chip.regs[kGPPUA + port] & ~active);
  const uint8_t input_levels = static_cast<uint8_t>((pins ^ chip.regs[kIPOLA + port]) & inputs);
  return static_cast<uint8_t>(input_levels | (chip.regs[kOLATA + port] & ~inputs));
}

void PifaceModel::write_register(Chip& chip, uint8_t address, uint8_t value) {
  if (address >= kRegisters) return;
  // IOCON keeps one value under both addresses. GPIO writes go to the output latch, which port
  // reads return for output pins.
  if (address == kIOCONA || address == kIOCONB)
    chip.regs[kIOCONA] = chip.regs[kIOCONB] = value;
  else if (address == kGPIOA || address == kGPIOB)
    chip.regs[kOLATA + (address - kGPIOA)] = value;
  else if (address < kINTFA || address > kINTCAPB)  // flags and captures are read-only
    chip.regs[address] = value;
}

void PifaceModel::set_active_inputs(unsigned board, uint8_t mask) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (board < kBoards) chips_[board].active_inputs = mask;
}

uint8_t PifaceModel::reg(unsigned board, uint8_t address) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (board >= kBoards) return 0;
  return read_register(chips_[board], address);
}

void piface_attach(unsigned boards) {
  Board* board = current();
  if (SpiBus* bus = board ? spi_bus(*board, 0) : nullptr)
    bus->attach(std::make_shared<PifaceModel>(boards));
}

void piface_set_inputs(unsigned board, uint8_t active_mask) {
  if (auto model = attached_piface()) model->set_active_inputs(board, active_mask);
}

uint8_t piface_register(unsigned board, uint8_t address) {
  auto model = attached_piface();
  return model ? model->reg(board, address) : 0;
}

}  // namespace pinwork::sim
