#pragma once

// Times a run of pulses and gaps on one monotonic timeline: each wait ends at the
// previous end plus its length, so the time spent driving the pin and waking up is
// taken from the next wait instead of being added to every pulse. A stop of the
// self-tests (selftest_stop) cuts a wait short, so that long transmissions end soon.

#include <cstdint>

namespace pinwork::devices {

class PulseTimeline {
 public:
  PulseTimeline();

  /// Waits until `us` microseconds after the end of the previous wait (or the start);
  /// 0 or less does not wait. False, at once or within a tenth of a second, when a stop
  /// is asked for.
  bool wait(int64_t us);

 private:
  int64_t end_ns_;
};

}  // namespace pinwork::devices
