#pragma once

// The header's GPIO pins as the simulated kernel and the board's test API reach them,
// whichever chip drives them (the BCM283x GPIO block or the Pi 5's I/O chip). The
// character device and the sysfs tree set pins up through it as the kernel's pin
// controller driver does; tests drive inputs, wire pins and read the edge record.

#include <cstdint>
#include <functional>
#include <pinwork/sim.hpp>
#include <vector>

namespace pinwork::sim {

class GpioPins {
 public:
  static constexpr unsigned kPins = 54;
  static constexpr uint32_t kPullNone = 0, kPullDown = 1, kPullUp = 2;
  enum class Direction { input, output, other };  // other: an alternate function

  virtual ~GpioPins() = default;

  // The level at the pin.
  virtual bool level(unsigned gpio) = 0;
  virtual Direction direction(unsigned gpio) = 0;
  // What the pin controller driver does to make the pin a GPIO input or output, to set
  // an output's level (without changing its direction) and to set its bias.
  virtual void make_input(unsigned gpio) = 0;
  virtual void make_output(unsigned gpio) = 0;
  virtual void drive(unsigned gpio, bool level) = 0;
  virtual void set_bias(unsigned gpio, uint32_t pull) = 0;
  // What becomes of the pin when the kernel frees a line that a request held.
  virtual void free_line(unsigned gpio) = 0;

  // Called for every level change the kernel hears of (through the pin's interrupt), in
  // the order of the changes and with the chip's lock released, so a listener may call
  // back into the chip; the call that made a change returns after its listeners ran.
  using Listener = std::function<void(const Edge&)>;
  virtual void add_listener(Listener listener) = 0;

  // The test API of <pinwork/sim.hpp>.
  virtual void set_input(unsigned gpio, bool level) = 0;
  virtual void release_input(unsigned gpio) = 0;
  virtual bool connect(unsigned gpio_a, unsigned gpio_b) = 0;
  virtual void disconnect(unsigned gpio_a, unsigned gpio_b) = 0;
  virtual uint64_t wire_conflicts() = 0;  // one bit per fighting driver
  virtual uint32_t function(unsigned gpio) = 0;
  virtual uint32_t pull(unsigned gpio) = 0;
  virtual uint64_t level_reads(unsigned gpio) const = 0;
  virtual std::vector<Edge> edges() = 0;
  virtual void clear_edges() = 0;
};

}  // namespace pinwork::sim
