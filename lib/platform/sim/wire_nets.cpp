/*
 * Groups pins joined by wires into nets and computes one level for each net. wires_ holds each
 * wire once, as an ordered pair. Every wire that is actually added or removed rebuilds the net
 * masks from scratch, and levels() then resolves each net from its drivers or, failing those, its
 * pulls.
 */
#include "platform/sim/wire_nets.hpp"

#include <algorithm>

namespace pinwork::sim {

namespace {

// Ordering the pair makes a wire 3–5 and a wire 5–3 the same set key, so a duplicate is not
// inserted.
std::pair<unsigned, unsigned> ordered(unsigned gpio_a, unsigned gpio_b) {
  return {std::min(gpio_a, gpio_b), std::max(gpio_a, gpio_b)};
}

}  // namespace

void WireNets::connect(unsigned gpio_a, unsigned gpio_b) {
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
    const uint64_t joined = net_of[a] | net_of[b];
    // Every pin of the merged mask is pointed at the merged mask, so wires 1–2 and 2–3 leave pins
    // 1, 2 and 3 sharing one net.
    for (uint64_t left = joined; left; left &= left - 1) net_of[__builtin_ctzll(left)] = joined;
  }
  nets_.clear();
  wired_ = 0;
  for (unsigned gpio = 0; gpio < 64; ++gpio) {
    const uint64_t net = net_of[gpio];
    // Only nets of two or more pins are kept, and wired_ keeps each one from being added again for
    // its other pins.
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
    // Output pins outrank outside drive: only a net with no output pin falls back to the outside
    // drivers and their levels.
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
      // An undriven net is high only when more of its pins pull up than down; a tie, or no pulls
      // at all, gives low.
      level =
          __builtin_popcountll(net & pins.pulled_up) > __builtin_popcountll(net & pins.pulled_down);
    }
    if (level) levels |= net;
  }
  return levels;
}

}  // namespace pinwork::sim
