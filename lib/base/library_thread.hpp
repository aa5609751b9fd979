#pragma once

// The library's own threads (software PWM, encoder sampling, interrupt service) are all
// of this one type. Each owns its std::thread and a wake descriptor (an eventfd that
// becomes readable, and stays so, once a stop is asked for), so a poll loop or a timed
// wait ends at once on a stop. They sit in one registry under their kind and the record
// they serve, for a re-start of the record and for the library exit.
//
// Joining: a library thread never joins itself or another library thread, software PWM
// threads excepted (they wait for nothing). A stop asked for from a library thread (a
// routine releasing a record) only wakes the target; whoever asks next from an
// application thread, or the exit, joins it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/unique_fd.hpp"

namespace pinwork::base {

enum class ThreadKind { software_pwm, encoder, interrupt_service };

class LibraryThread {
 public:
  using Clock = std::chrono::steady_clock;
  using Body = std::function<void(LibraryThread&)>;

  LibraryThread(ThreadKind kind, const void* record, os::UniqueFd wake);
  LibraryThread(const LibraryThread&) = delete;
  LibraryThread& operator=(const LibraryThread&) = delete;

  ThreadKind kind() const { return kind_; }
  const void* record() const { return record_; }

  // Readable from the first stop request on; for the poll set of a service loop.
  int wake_descriptor() const { return wake_.get(); }
  bool stop_requested() const { return stop_.load(std::memory_order_acquire); }
  void request_stop();

  // Sleeps until deadline, spinning its last stretch for a prompt edge; false as soon as
  // a stop is asked for, also when it was asked for before the call. A wake() ends it
  // early with true, also one that came before the call.
  bool wait_until(Clock::time_point deadline, std::chrono::microseconds spin = {});
  // Ends the thread's wait without a stop, for news it should act on at once.
  void wake();
  // Whether wake() was called since the last look.
  bool take_wake() { return woken_.exchange(false, std::memory_order_acq_rel); }

  bool ended() const;
  bool runs_on_calling_thread() const;
  // The started thread's handle (for its priority); none for a caller's own thread.
  std::thread::native_handle_type native_handle() { return thread_.native_handle(); }

  // Leaves action to the thread itself, run after its body has returned and before it
  // counts as ended; false (action not taken) when the body has already returned.
  bool run_at_end(std::function<void()> action);

 private:
  friend class ThreadRegistry;
  friend std::shared_ptr<LibraryThread> start_library_thread(ThreadKind, const void*, Body);
  friend bool run_as_library_thread(ThreadKind, const void*, const Body&);

  void run(const Body& body);
  // Waits until the body has returned, and joins the std::thread when there is one.
  void join();

  const ThreadKind kind_;
  const void* const record_;
  const os::UniqueFd wake_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> woken_{false};
  std::mutex join_mutex_;  // one joiner at a time; the others wait for the end alike
  mutable std::mutex end_mutex_;
  std::condition_variable end_signal_;
  bool ended_ = false;
  std::function<void()> end_action_;
  std::thread thread_;
};

// Starts body on a new thread serving record. Null, with nothing left behind, when the
// system gives no thread or no wake descriptor: the caller reports it.
std::shared_ptr<LibraryThread> start_library_thread(ThreadKind kind, const void* record,
                                                    LibraryThread::Body body);

// Runs body on the calling thread, registered as record's thread of this kind for its
// duration, so stops and the exit reach it like a started one. False when no wake
// descriptor could be made (body did not run).
bool run_as_library_thread(ThreadKind kind, const void* record, const LibraryThread::Body& body);

// True when visit answers true for one of the registered threads of a kind; visit runs
// under the registry's lock, so a thread it sees is not joined and removed meanwhile.
bool any_library_thread(ThreadKind kind, const std::function<bool(const LibraryThread&)>& visit);

// The running (not yet joined) thread serving record, or null.
std::shared_ptr<LibraryThread> find_library_thread(ThreadKind kind, const void* record);

// Every registered thread of a kind (running, or ended and not yet joined).
std::vector<std::shared_ptr<LibraryThread>> library_threads(ThreadKind kind);

// Asks record's threads of this kind to stop and, from an application thread, waits
// until they have ended. Threads that ended on their own are joined on the way.
void stop_library_threads(ThreadKind kind, const void* record);

// Asks record's threads of this kind to stop and waits until they have ended, from any
// thread but the one asked to end itself. Only for threads that run no caller code and
// wait for nothing, so that a library thread waiting for them cannot deadlock.
void end_library_threads(ThreadKind kind, const void* record);

// Stops and joins every library thread but the caller's own (the exit, a restart).
void stop_all_library_threads();

// True on a thread the library runs (its routines, its PWM loops).
bool on_library_thread();

}  // namespace pinwork::base
