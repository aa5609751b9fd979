/*
 * Simulates the two spidev nodes of SPI bus 0: each SpidevNode checks ioctl requests as the kernel
 * does and hands them to a SpiBus, which keeps mode, speed, request counts and a log of messages
 * and passes the bytes to the attached SpiDevice or, by default, to a loopback. A message's send
 * buffers are all copied in first, run through the device under the bus lock between select and
 * deselect, and then copied out to the receive buffers. Tests reach the current board's buses
 * through spi_state, spi_clear and spi_queue_reply.
 */
#include <linux/spi/spidev.h>

#include <cstring>

#include "sim/spi_device.hpp"

namespace pinwork::sim {

namespace {

// Any other mode bit, such as SPI_3WIRE or SPI_LSB_FIRST, makes SPI_IOC_WR_MODE fail with EINVAL.
constexpr uint8_t kSupportedModeBits = SPI_CPHA | SPI_CPOL | SPI_CS_HIGH | SPI_NO_CS;
// Cap on the summed lengths of one message's transfers.
constexpr uint32_t kKernelBufferSize = 4096;

// SPI_IOC_MESSAGE(n) carries n in its size field, so matching type, number 0 and write direction
// catches every count; message checks the size.
bool is_message_request(unsigned long request) {
  return _IOC_TYPE(request) == SPI_IOC_MAGIC && _IOC_NR(request) == 0 &&
         _IOC_DIR(request) == _IOC_WRITE;
}

// One spidev node: the kernel's checks on the requests, the chip behind it in SpiBus.
class SpidevNode : public Node {
 public:
  explicit SpidevNode(std::shared_ptr<SpiBus> bus) : bus_(std::move(bus)) {}

  int ioctl(OpenFile&, unsigned long request, void* arg) override {
    if (is_message_request(request)) return message(request, arg);
    switch (request) {
      case SPI_IOC_WR_MODE: {
        uint8_t mode;
        std::memcpy(&mode, arg, 1);
        if (mode & ~kSupportedModeBits) return -EINVAL;
        bus_->set_mode(mode);
        return 0;
      }
      case SPI_IOC_RD_MODE: {
        uint8_t mode = bus_->state().mode;
        std::memcpy(arg, &mode, 1);
        return 0;
      }
      case SPI_IOC_WR_MAX_SPEED_HZ: {
        uint32_t hz;
        std::memcpy(&hz, arg, 4);
        if (hz == 0) return -EINVAL;  // the kernel refuses a zero clock
        bus_->set_max_speed(hz);
        return 0;
      }
      case SPI_IOC_RD_MAX_SPEED_HZ: {
        uint32_t hz = bus_->state().max_speed_hz;
        std::memcpy(arg, &hz, 4);
        return 0;
      }
      case SPI_IOC_WR_BITS_PER_WORD: {
        uint8_t bits;
        std::memcpy(&bits, arg, 1);
        // Accepted values are not stored.
        return bits == 0 || bits == 8 ? 0 : -EINVAL;  // the controller moves bytes only
      }
      case SPI_IOC_WR_LSB_FIRST: {
        uint8_t lsb;
        std::memcpy(&lsb, arg, 1);
        return lsb == 0 ? 0 : -EINVAL;
      }
      default: return -ENOTTY;
    }
  }

 private:
  // Returns the summed length: two transfers of 3 and 5 bytes give a size of 2 × 32 = 64, a count
  // of 2 and a result of 8. Size 0 still selects, deselects and logs an empty message.
  int message(unsigned long request, void* arg) {
    const size_t size = _IOC_SIZE(request);
    if (size % sizeof(spi_ioc_transfer) != 0) return -EINVAL;
    const size_t count = size / sizeof(spi_ioc_transfer);
    std::vector<spi_ioc_transfer> records(count);
    if (count) std::memcpy(records.data(), arg, size);
    std::vector<SpiTransferRecord> transfers(count);
    uint32_t total = 0;
    const uint32_t default_speed = bus_->state().max_speed_hz;
    for (size_t i = 0; i < count; ++i) {
      const spi_ioc_transfer& record = records[i];
      // Every check fails before the bus is touched, so a refused message leaves no log entry.
      if (record.bits_per_word != 0 && record.bits_per_word != 8) return -EINVAL;
      total += record.len;
      if (total > kKernelBufferSize) return -EMSGSIZE;
      auto& transfer = transfers[i];
      // Every send buffer is copied before the first transfer, as the kernel does.
      if (record.tx_buf)
        transfer.sent.assign(reinterpret_cast<const char*>(static_cast<uintptr_t>(record.tx_buf)),
                             record.len);
      else
        transfer.sent.assign(record.len, '\0');
      // A zero speed takes the bus's max speed as it stands when the message is built; the delay
      // is only recorded.
      transfer.speed_hz = record.speed_hz ? record.speed_hz : default_speed;
      transfer.delay_usecs = record.delay_usecs;
      transfer.bits_per_word = record.bits_per_word ? record.bits_per_word : 8;
    }
    bus_->message(transfers);
    // ... and every receive buffer after the last.
    for (size_t i = 0; i < count; ++i)
      if (records[i].rx_buf && records[i].len)
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(records[i].rx_buf)),
                    transfers[i].received.data(), records[i].len);
    return static_cast<int>(total);
  }

  std::shared_ptr<SpiBus> bus_;
};

std::string bus_key(int chip_select) { return "spi0." + std::to_string(chip_select); }

}  // namespace

// Queued reply bytes go out first, one per byte clocked; once they run out the sent byte is
// echoed: with "AB" queued, sending "xyz" returns "ABz".
void SpiLoopback::transfer(const uint8_t* mosi, uint8_t* miso, size_t length) {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < length; ++i) {
    if (pending_.empty()) {
      miso[i] = mosi[i];
    } else {
      miso[i] = static_cast<uint8_t>(pending_.front());
      pending_.erase(0, 1);
    }
  }
}

void SpiLoopback::queue_reply(const std::string& bytes) {
  std::lock_guard lock(mutex_);
  pending_ += bytes;
}

// The loopback is kept apart from device_, so attach(nullptr) can restore it.
SpiBus::SpiBus() : loopback_(std::make_shared<SpiLoopback>()), device_(loopback_) {}

void SpiBus::attach(std::shared_ptr<SpiDevice> device) {
  std::lock_guard lock(mutex_);
  device_ = device ? std::move(device) : loopback_;
}

std::shared_ptr<SpiDevice> SpiBus::device() {
  std::lock_guard lock(mutex_);
  return device_;
}

// The bus lock is held for the whole message, as the kernel serialises a bus: a model
// must not call back into its own bus.
void SpiBus::message(std::vector<SpiTransferRecord>& transfers) {
  std::lock_guard lock(mutex_);
  device_->select();
  for (auto& transfer : transfers) {
    // received is sized to sent, so the device fills exactly length bytes, which the node then
    // copies out.
    transfer.received.assign(transfer.sent.size(), '\0');
    device_->transfer(reinterpret_cast<const uint8_t*>(transfer.sent.data()),
                      reinterpret_cast<uint8_t*>(transfer.received.data()), transfer.sent.size());
  }
  device_->deselect();
  state_.messages.push_back(transfers);
}

void SpiBus::set_mode(uint8_t mode) {
  std::lock_guard lock(mutex_);
  state_.mode = mode;
  // The request counts are zeroed only by clear_messages.
  ++state_.mode_requests;
}

void SpiBus::set_max_speed(uint32_t hz) {
  std::lock_guard lock(mutex_);
  state_.max_speed_hz = hz;
  ++state_.speed_requests;
}

// A copy taken under the lock, with every logged message in it.
SpiBusState SpiBus::state() {
  std::lock_guard lock(mutex_);
  return state_;
}

void SpiBus::clear_messages() {
  std::lock_guard lock(mutex_);
  state_.messages.clear();
  state_.mode_requests = 0;
  state_.speed_requests = 0;
}

SpiBus* spi_bus(Board& board, int chip_select) { return board.model<SpiBus>(bus_key(chip_select)); }

// Chip selects 0 and 1 each get their own bus, node /dev/spidev0.n and model key spi0.n.
void install_spi_models(Board& board) {
  for (int chip_select : {0, 1}) {
    auto bus = std::make_shared<SpiBus>();
    board.add_node("/dev/spidev0." + std::to_string(chip_select),
                   std::make_shared<SpidevNode>(bus));
    board.add_model(bus_key(chip_select), bus);
  }
}

// With no board or no bus, a default state comes back.
SpiBusState spi_state(int chip_select) {
  Board* board = current();
  SpiBus* bus = board ? spi_bus(*board, chip_select) : nullptr;
  return bus ? bus->state() : SpiBusState{};
}

void spi_clear(int chip_select) {
  Board* board = current();
  if (SpiBus* bus = board ? spi_bus(*board, chip_select) : nullptr) bus->clear_messages();
}

void spi_queue_reply(int chip_select, const std::string& bytes) {
  Board* board = current();
  if (SpiBus* bus = board ? spi_bus(*board, chip_select) : nullptr)
    bus->loopback().queue_reply(bytes);
}

}  // namespace pinwork::sim
