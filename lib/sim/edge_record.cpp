/*
 * Records pin changes in a bounded ring and queues those meant for listeners, then hands the queue
 * over outside the chip's lock. deliver() lets one thread at a time run the listeners, swapping
 * the queue into handing_over_. recorded_ and delivered_ count queued and handed-over changes, so
 * a waiting caller knows when its own changes have been heard.
 */
#include "sim/edge_record.hpp"

#include <pinwork/pinwork.hpp>

namespace pinwork::sim {

void EdgeRecord::record(const Edge& edge, bool notify) {
  if (ring_.size() < kCapacity) {
    ring_.push_back(edge);
  } else {
    ring_[next_] = edge;
    next_ = (next_ + 1) % kCapacity;
  }
  // With no listeners nothing is queued, so undelivered_ stays empty.
  if (notify && listener_count_ > 0) {
    undelivered_.push_back(edge);
    ++recorded_;
  }
}

void EdgeRecord::deliver(std::unique_lock<std::mutex>& lock) {
  if (undelivered_.empty()) return;
  if (delivering_) {
    // A listener calling back into the chip on the delivering thread returns at once; waiting here
    // would block that thread on itself.
    if (deliverer_ == std::this_thread::get_id()) return;
    const uint64_t mine = recorded_;
    // The deliverer's loop repeats until the queue is empty, so it also hands over this caller's
    // changes, numbered up to mine.
    handed_over_.wait(lock, [&] { return delivered_ >= mine; });
    return;
  }
  delivering_ = true;
  deliverer_ = std::this_thread::get_id();
  while (!undelivered_.empty()) {
    // The two buffers trade places, so both keep their capacity from call to call.
    handing_over_.swap(undelivered_);
    const uint64_t upto = recorded_;
    const size_t listeners = listener_count_;
    lock.unlock();
    for (const Edge& edge : handing_over_)
      for (size_t i = 0; i < listeners; ++i) listeners_[i](edge);
    lock.lock();
    handing_over_.clear();
    delivered_ = upto;
    handed_over_.notify_all();
  }
  delivering_ = false;
  deliverer_ = {};
}

void EdgeRecord::add_listener(GpioPins::Listener listener) {
  if (listener_count_ == kMaxListeners) {
    LOG_Line(Log_ERROR,
             "sim: a GPIO chip takes no more than " + std::to_string(kMaxListeners) + " listeners");
    return;
  }
  listeners_[listener_count_++] = std::move(listener);
}

std::vector<Edge> EdgeRecord::edges() const {
  std::vector<Edge> ordered(ring_.begin() + static_cast<ptrdiff_t>(next_), ring_.end());
  ordered.insert(ordered.end(), ring_.begin(), ring_.begin() + static_cast<ptrdiff_t>(next_));
  return ordered;
}

void EdgeRecord::clear() {
  ring_.clear();
  next_ = 0;
}

}  // namespace pinwork::sim
