#pragma once

// Pulse timing on a shared machine measures the scheduler more than the library: a
// program that bit-bangs a radio runs its sender at a real-time priority, and so do these
// benchmarks when the system allows it (as root). The counter says which it was.

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

namespace bench_support {

class RealtimeScope {
 public:
  explicit RealtimeScope(benchmark::State& state) {
    pthread_getschedparam(pthread_self(), &policy_, &saved_);
    sched_param realtime{};
    realtime.sched_priority = 50;
    const bool raised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &realtime) == 0;
    state.counters["realtime_priority"] = raised ? 1 : 0;
  }
  ~RealtimeScope() { pthread_setschedparam(pthread_self(), policy_, &saved_); }
  RealtimeScope(const RealtimeScope&) = delete;
  RealtimeScope& operator=(const RealtimeScope&) = delete;

 private:
  int policy_ = SCHED_OTHER;
  sched_param saved_{};
};

}  // namespace bench_support
