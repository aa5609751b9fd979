/*
 * Keeps jumper wires as a set of GPIO pairs and derives nets, which are bitmasks of joined pins,
 * by rebuilding from the whole set after each change. levels resolves each net from its outputs,
 * then its external drivers, then its pulls. settle lays those levels over the pins' own levels
 * and logs only fights that were not already present at the previous settle.
 */
#include "sim/wire_nets.hpp"

#include <algorithm>
#include <pinwork/pinwork.hpp>
#include <string>

namespace pinwork::sim {

namespace {

// " 3 17" for the pins of a mask, ascending.
std::string gpio_list(uint64_t pins) {
  std::string list;
  // Each pass clears the lowest set bit; mask 0x20008 gives " 3 17".
  for (; pins; pins &= pins - 1) list += " " + std::to_string(__builtin_ctzll(pins));
  return list;
}

// Orders the pair so that (5,3) and (3,5) name the same wire.
std::pair<unsigned, unsigned> ordered(unsigned gpio_a, unsigned gpio_b) {
  return {std::min(gpio_a, gpio_b), std::max(gpio_a, gpio_b)};
}

}  // namespace

void WireNets::connect(unsigned gpio_a, unsigned gpio_b) {
  // A duplicate wire leaves the set unchanged and skips the rebuild.
  if (wires_.insert(ordered(gpio_a, gpio_b)).second) rebuild();
}

void WireNets::disconnect(unsigned gpio_a, unsigned gpio_b) {
  if (wires_.erase(ordered(gpio_a, gpio_b))) rebuild();
}

// Nets are rebuilt from the wires, so taking one wire out of a ring or a chain splits
// exactly what a real board would split.
void WireNets::rebuild() {
  uint64_t net_of[64];
  for (unsigned gpio = 0; gpio < 64; ++gpio) net_of[gpio] = uint64_t{1} << gpio;
  for (const auto& [a, b] : wires_) {
    // Union of the two nets, written back to every member. With wires (1,2) and (2,3): the first
    // sets pins 1 and 2 to 0b110; the second joins 0b110 with 0b1000 and writes 0b1110 to pins 1,
    // 2 and 3.
    const uint64_t joined = net_of[a] | net_of[b];
    for (uint64_t left = joined; left; left &= left - 1) net_of[__builtin_ctzll(left)] = joined;
  }
  nets_.clear();
  wired_ = 0;
  for (unsigned gpio = 0; gpio < 64; ++gpio) {
    const uint64_t net = net_of[gpio];
    // net & (net - 1) is nonzero only for two or more pins. The wired_ test keeps a net from being
    // pushed again for its higher pins.
    if ((net & (net - 1)) && !(wired_ & net)) {
      nets_.push_back(net);
      wired_ |= net;
    }
  }
}

uint64_t WireNets::levels(const PinDrive& pins, Fight& fight) const {
  uint64_t levels = 0;
  fight = {};
  for (const uint64_t net : nets_) {
    // Output pins take precedence, with their latch as their level; external drivers count only on
    // a net without outputs.
    uint64_t drivers = net & pins.outputs, high = pins.latch;
    if (!drivers) {
      drivers = net & pins.driven;
      high = pins.driven_level;
    }
    bool level;
    if (drivers) {
      const uint64_t driving_high = drivers & high, driving_low = drivers & ~high;
      if (driving_high && driving_low) {
        fight.high |= driving_high;
        fight.low |= driving_low;
      }
      level = driving_high && !driving_low;
    } else {
      // A tie, including no pulls at all, reads low.
      level =
          __builtin_popcountll(net & pins.pulled_up) > __builtin_popcountll(net & pins.pulled_down);
    }
    if (level) levels |= net;
  }
  return levels;
}

uint64_t WireNets::settle(const PinDrive& pins, uint64_t own_levels, uint64_t& conflicts) const {
  if (!wired_) {
    conflicts = 0;
    return own_levels;
  }
  Fight fight;
  const uint64_t wired_levels = levels(pins, fight);
  const uint64_t now = fight.high | fight.low;
  for (const uint64_t net : nets_) {
    // Skips nets with no fight now, and nets that were already fighting at the last settle, so
    // each fight is logged once when it starts.
    if (!(net & now) || (net & conflicts)) continue;
    LOG_Line(Log_ERROR, "pinwork: simulated wire conflict: high GPIO" +
                            gpio_list(net & fight.high) + ", low GPIO" +
                            gpio_list(net & fight.low));
  }
  conflicts = now;
  return (own_levels & ~wired_) | wired_levels;
}

}  // namespace pinwork::sim
