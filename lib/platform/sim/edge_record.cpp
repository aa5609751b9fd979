/*
 * Keeps the latest pin level changes in a bounded ring and calls the listeners inline when asked.
 * monotonic_ns supplies nanosecond timestamps. Until the ring fills, records append; after that,
 * next_ marks the oldest entry.
 */
#include "platform/sim/edge_record.hpp"

#include <time.h>

#include <cstddef>

namespace pinwork::sim {

int64_t monotonic_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

void EdgeRecord::record(const Edge& edge, bool notify) {
  if (ring_.size() < kCapacity) {
    ring_.push_back(edge);
  } else {
    ring_[next_] = edge;
    next_ = (next_ + 1) % kCapacity;
  }
  if (notify)
    for (const auto& listener : listeners_) listener(edge);
}

void EdgeRecord::add_listener(GpioPins::Listener listener) {
  listeners_.push_back(std::move(listener));
}

std::vector<Edge> EdgeRecord::edges() const {
  // The entries from next_ to the end are older than those before it. While the ring is still
  // filling, next_ is 0, so the whole ring is copied as it stands.
  std::vector<Edge> ordered(ring_.begin() + static_cast<ptrdiff_t>(next_), ring_.end());
  ordered.insert(ordered.end(), ring_.begin(), ring_.begin() + static_cast<ptrdiff_t>(next_));
  return ordered;
}

void EdgeRecord::clear() {
  ring_.clear();
  next_ = 0;
}

}  // namespace pinwork::sim
