/*
 * Models the i2c-dev nodes. Each /dev/i2c-N node keeps a device address per open file, set by
 * ioctl, and hands reads and writes to an I2cBus. The bus routes them to the device model at that
 * address, applies any transfer limit and records write frames. The free test functions act on the
 * current board's bus and do nothing, or return empty, when there is none.
 */
#include <linux/i2c-dev.h>

#include <algorithm>
#include <cstring>

#include "sim/i2c_device.hpp"

namespace pinwork::sim {

namespace {

constexpr uint16_t kClockChipAddress = 0x68;

// One i2c-dev node; like the kernel's, every open file has its own device address.
class I2cDevNode : public Node {
 public:
  explicit I2cDevNode(std::shared_ptr<I2cBus> bus) : bus_(std::move(bus)) {}

  int opened(OpenFile& file) override {
    std::lock_guard lock(mutex_);
    // A new file talks to address 0 until an ioctl sets another.
    addresses_[&file] = 0;
    return 0;
  }
  void closed(OpenFile& file) override {
    std::lock_guard lock(mutex_);
    addresses_.erase(&file);
  }

  int ioctl(OpenFile& file, unsigned long request, void* arg) override {
    // I2C_SLAVE_FORCE acts exactly like I2C_SLAVE. Other requests give -ENOTTY, and an address
    // above 0x7F gives -EINVAL with the file's address unchanged.
    if (request != I2C_SLAVE && request != I2C_SLAVE_FORCE) return -ENOTTY;
    // The address travels as the argument's value, not behind it.
    auto address = reinterpret_cast<uintptr_t>(arg);
    if (address > 0x7F) return -EINVAL;
    std::lock_guard lock(mutex_);
    addresses_[&file] = static_cast<uint16_t>(address);
    return 0;
  }

  // The node lock is dropped before the bus call, so transfers serialize only on the bus lock.
  ssize_t write(OpenFile& file, const void* buf, size_t count) override {
    return bus_->write(address(file), static_cast<const uint8_t*>(buf), count);
  }
  ssize_t read(OpenFile& file, void* buf, size_t count) override {
    return bus_->read(address(file), static_cast<uint8_t*>(buf), count);
  }

 private:
  uint16_t address(OpenFile& file) {
    std::lock_guard lock(mutex_);
    return addresses_[&file];
  }

  std::shared_ptr<I2cBus> bus_;
  std::mutex mutex_;
  std::map<const OpenFile*, uint16_t> addresses_;
};

std::string bus_key(int number) { return "i2c-" + std::to_string(number); }

I2cBus* current_bus(int number) {
  Board* board = current();
  return board ? i2c_bus(*board, number) : nullptr;
}

}  // namespace

void I2cRegisterFile::write(const uint8_t* data, size_t length) {
  std::lock_guard lock(mutex_);
  // An empty write keeps the pointer. The 8-bit pointer wraps: writing FE 01 02 03 stores 01 at
  // 0xFE, 02 at 0xFF and 03 at 0x00, and leaves the pointer at 0x01, where the next read starts.
  if (length == 0) return;
  pointer_ = data[0];
  for (size_t i = 1; i < length; ++i) registers_[pointer_++] = data[i];
}

void I2cRegisterFile::read(uint8_t* data, size_t length) {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < length; ++i) data[i] = registers_[pointer_++];
}

// This is test access: neither set nor get moves the register pointer.
void I2cRegisterFile::set(uint8_t first, const std::string& bytes) {
  std::lock_guard lock(mutex_);
  for (char byte : bytes) registers_[first++] = static_cast<uint8_t>(byte);
}

std::string I2cRegisterFile::get(uint8_t first, size_t count) {
  std::lock_guard lock(mutex_);
  std::string bytes;
  while (count--) bytes += static_cast<char>(registers_[first++]);
  return bytes;
}

void I2cBus::attach(uint16_t address, std::shared_ptr<I2cDevice> device) {
  std::lock_guard lock(mutex_);
  devices_[address] = std::move(device);
}

void I2cBus::detach(uint16_t address) {
  std::lock_guard lock(mutex_);
  devices_.erase(address);
}

std::shared_ptr<I2cDevice> I2cBus::device(uint16_t address) {
  std::lock_guard lock(mutex_);
  auto it = devices_.find(address);
  return it == devices_.end() ? nullptr : it->second;
}

// The bus lock is held for the whole transfer, as the adapter runs one at a time.
ssize_t I2cBus::write(uint16_t address, const uint8_t* data, size_t length) {
  std::lock_guard lock(mutex_);
  auto it = devices_.find(address);
  if (it == devices_.end()) return -EREMOTEIO;  // nobody acknowledged the address
  // With limit 4, a 10-byte write gives the device 4 bytes, records a 4-byte frame and returns 4;
  // reads are cut the same way.
  if (auto limit = limits_.find(address); limit != limits_.end())
    length = std::min(length, static_cast<size_t>(limit->second));
  it->second->write(data, length);
  // Only writes that reached a device are recorded; reads leave no frame.
  frames_[address].emplace_back(reinterpret_cast<const char*>(data), length);
  return static_cast<ssize_t>(length);
}

ssize_t I2cBus::read(uint16_t address, uint8_t* data, size_t length) {
  std::lock_guard lock(mutex_);
  auto it = devices_.find(address);
  if (it == devices_.end()) return -EREMOTEIO;
  if (auto limit = limits_.find(address); limit != limits_.end())
    length = std::min(length, static_cast<size_t>(limit->second));
  it->second->read(data, length);
  return static_cast<ssize_t>(length);
}

std::vector<std::string> I2cBus::frames(uint16_t address) {
  std::lock_guard lock(mutex_);
  return frames_[address];
}

void I2cBus::set_transfer_limit(uint16_t address, int limit) {
  std::lock_guard lock(mutex_);
  // A negative limit removes the cap; 0 makes transfers to that address succeed with no bytes
  // moved.
  if (limit < 0)
    limits_.erase(address);
  else
    limits_[address] = limit;
}

I2cBus* i2c_bus(Board& board, int number) { return board.model<I2cBus>(bus_key(number)); }

void install_i2c_models(Board& board) {
  for (int number : {0, 1}) {
    // Each bus is shared by its /dev node and by the board's model table under bus_key, where
    // i2c_bus finds it.
    auto bus = std::make_shared<I2cBus>();
    bus->attach(kClockChipAddress, std::make_shared<I2cRegisterFile>());
    board.add_node("/dev/i2c-" + std::to_string(number), std::make_shared<I2cDevNode>(bus));
    board.add_model(bus_key(number), bus);
  }
}

void i2c_attach_register_file(int bus, uint16_t address) {
  if (I2cBus* model = current_bus(bus)) model->attach(address, std::make_shared<I2cRegisterFile>());
}

void i2c_detach(int bus, uint16_t address) {
  if (I2cBus* model = current_bus(bus)) model->detach(address);
}

std::vector<std::string> i2c_frames(int bus, uint16_t address) {
  I2cBus* model = current_bus(bus);
  return model ? model->frames(address) : std::vector<std::string>{};
}

void i2c_set_registers(int bus, uint16_t address, uint8_t first, const std::string& bytes) {
  I2cBus* model = current_bus(bus);
  // Only an I2cRegisterFile at the address can be reached this way. For any other device, or none,
  // set does nothing and i2c_registers returns an empty string.
  auto chip = model ? std::dynamic_pointer_cast<I2cRegisterFile>(model->device(address)) : nullptr;
  if (chip) chip->set(first, bytes);
}

std::string i2c_registers(int bus, uint16_t address, uint8_t first, size_t count) {
  I2cBus* model = current_bus(bus);
  auto chip = model ? std::dynamic_pointer_cast<I2cRegisterFile>(model->device(address)) : nullptr;
  return chip ? chip->get(first, count) : std::string{};
}

void i2c_set_transfer_limit(int bus, uint16_t address, int limit) {
  if (I2cBus* model = current_bus(bus)) model->set_transfer_limit(address, limit);
}

}  // namespace pinwork::sim
