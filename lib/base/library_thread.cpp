/*
 * Runs and tracks the library's threads. start_library_thread and run_as_library_thread build a
 * LibraryThread around a fresh eventfd, put it in the process-wide registry and run the body
 * through run(), which sets ended_ under end_mutex_ and signals joiners. The stop functions select
 * threads by kind and record and call request_stop, which makes the eventfd readable. join waits
 * for ended_ and then joins any std::thread, after which the thread is removed from the registry.
 * reap joins bodies that have already returned, on each start and after each joining stop.
 */
#include "base/library_thread.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

namespace pinwork::base {

namespace {

// The LibraryThread whose run() is executing on this thread, null elsewhere;
// runs_on_calling_thread and on_library_thread read it.
thread_local const LibraryThread* t_current = nullptr;

timespec to_timespec(LibraryThread::Clock::duration rest) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(rest).count();
  // Example: 1.5 s left gives 1500000000 ns, so {1, 500000000}; wait_until only passes a positive
  // rest.
  return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

os::UniqueFd make_wake_descriptor() {
  // Without EFD_SEMAPHORE, one read takes the whole counter and resets it, so several writes are
  // taken together.
  return os::UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
}

}  // namespace

// Never destroyed: the library exit still joins the threads at process end.
class ThreadRegistry {
 public:
  static ThreadRegistry& instance() {
    static auto* registry = new ThreadRegistry;
    return *registry;
  }

  std::mutex mutex;
  // The shared_ptr keeps a thread alive while it is listed here or held by a copy from select.
  std::vector<std::shared_ptr<LibraryThread>> threads;

  template <class Match>
  std::vector<std::shared_ptr<LibraryThread>> select(Match match) {
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<LibraryThread>> chosen;
    // Copies under the lock so that callers stop and join without holding the registry mutex.
    std::copy_if(threads.begin(), threads.end(), std::back_inserter(chosen), match);
    return chosen;
  }

  void remove(const std::vector<std::shared_ptr<LibraryThread>>& joined) {
    std::lock_guard lock(mutex);
    std::erase_if(threads, [&](const auto& t) {
      return std::find(joined.begin(), joined.end(), t) != joined.end();
    });
  }

  // join is private; the free functions here reach it through this friend.
  static void join(LibraryThread& thread) { thread.join(); }

  // Joins the threads whose body has returned; they hold nothing and wait for nothing.
  void reap() {
    auto ended = select([](const auto& t) { return t->ended(); });
    for (const auto& t : ended) join(*t);
    remove(ended);
  }
};

LibraryThread::LibraryThread(ThreadKind kind, const void* record, os::UniqueFd wake)
    : kind_(kind), record_(record), wake_(std::move(wake)) {}

void LibraryThread::request_stop() {
  // Only the first request writes; the counter is then left unread by wait_until, so the
  // descriptor stays readable.
  if (stop_.exchange(true, std::memory_order_acq_rel)) return;
  const uint64_t one = 1;
  [[maybe_unused]] const auto n = ::write(wake_.get(), &one, sizeof one);
}

void LibraryThread::wake() {
  // The flag is set before the write, so a waiter that sees the descriptor readable also sees the
  // flag.
  woken_.store(true, std::memory_order_release);
  const uint64_t one = 1;
  [[maybe_unused]] const auto n = ::write(wake_.get(), &one, sizeof one);
}

bool LibraryThread::wait_until(Clock::time_point deadline, std::chrono::microseconds spin) {
  // Example: with a deadline 10 ms ahead and spin 200 µs, ppoll sleeps at most 9.8 ms and the loop
  // below busy-waits the last 200 µs. woken_ is only cleared by take_wake, so a wake keeps ending
  // later calls with true.
  for (auto now = Clock::now(); now < deadline - spin; now = Clock::now()) {
    if (stop_requested()) return false;
    if (woken_.load(std::memory_order_acquire)) return true;
    pollfd wake{wake_.get(), POLLIN, 0};
    const timespec rest = to_timespec(deadline - spin - now);
    // A timeout or EINTR just recomputes now and goes around.
    if (::ppoll(&wake, 1, &rest, nullptr) > 0 && !stop_requested()) {
      // A wake, not a stop: taken from the descriptor, which stays readable on a stop.
      uint64_t count;
      // Clears the counter; when neither flag is set afterwards, the loop sleeps again.
      [[maybe_unused]] const auto n = ::read(wake_.get(), &count, sizeof count);
      if (stop_requested()) return false;
      if (woken_.load(std::memory_order_acquire)) return true;
    }
  }
  while (Clock::now() < deadline)
    if (stop_requested() || woken_.load(std::memory_order_acquire)) break;
  return !stop_requested();
}

bool LibraryThread::ended() const {
  std::lock_guard lock(end_mutex_);
  return ended_;
}

bool LibraryThread::runs_on_calling_thread() const { return t_current == this; }

// An action given while an earlier one is still waiting replaces it; one given while an action is
// running runs after it.
bool LibraryThread::run_at_end(std::function<void()> action) {
  std::lock_guard lock(end_mutex_);
  if (ended_) return false;
  end_action_ = std::move(action);
  return true;
}

void LibraryThread::run(const Body& body) {
  t_current = this;
  body(*this);
  // ended_ is set under the same lock that run_at_end checks, so a given action is either run or
  // refused.
  for (;;) {
    std::function<void()> action;
    {
      std::lock_guard lock(end_mutex_);
      if (!end_action_) {
        ended_ = true;
        break;
      }
      action = std::exchange(end_action_, nullptr);
    }
    // Runs outside the lock, so the action may call run_at_end or ended() without deadlocking.
    action();
  }
  t_current = nullptr;
  // join checks ended_ under end_mutex_, so this notify cannot be missed.
  end_signal_.notify_all();
}

void LibraryThread::join() {
  // Only one joiner at a time reaches thread_.join.
  std::lock_guard serial(join_mutex_);
  {
    std::unique_lock lock(end_mutex_);
    end_signal_.wait(lock, [this] { return ended_; });
  }
  // A thread from run_as_library_thread has no std::thread, so this only waited for its body.
  if (thread_.joinable()) thread_.join();
}

std::shared_ptr<LibraryThread> start_library_thread(ThreadKind kind, const void* record,
                                                    LibraryThread::Body body) {
  ThreadRegistry& registry = ThreadRegistry::instance();
  registry.reap();
  os::UniqueFd wake = make_wake_descriptor();
  if (!wake) return nullptr;
  auto thread = std::make_shared<LibraryThread>(kind, record, std::move(wake));
  // Registered before the body runs, so that the body finds itself.
  std::lock_guard lock(registry.mutex);
  try {
    // The raw pointer stays valid: the object leaves the registry only after join, which waits for
    // the thread to exit.
    thread->thread_ = std::thread([raw = thread.get(), body = std::move(body)] { raw->run(body); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  registry.threads.push_back(thread);
  return thread;
}

bool run_as_library_thread(ThreadKind kind, const void* record, const LibraryThread::Body& body) {
  os::UniqueFd wake = make_wake_descriptor();
  if (!wake) return false;
  auto thread = std::make_shared<LibraryThread>(kind, record, std::move(wake));
  ThreadRegistry& registry = ThreadRegistry::instance();
  {
    std::lock_guard lock(registry.mutex);
    registry.threads.push_back(thread);
  }
  thread->run(body);
  // Removed only after run has returned; a concurrent joiner may still hold its own copy.
  registry.remove({thread});
  return true;
}

bool any_library_thread(ThreadKind kind, const std::function<bool(const LibraryThread&)>& visit) {
  ThreadRegistry& registry = ThreadRegistry::instance();
  std::lock_guard lock(registry.mutex);
  // visit runs under the registry mutex, which is not recursive, so it must not call the registry
  // functions.
  return std::any_of(registry.threads.begin(), registry.threads.end(),
                     [&](const auto& t) { return t->kind() == kind && visit(*t); });
}

std::shared_ptr<LibraryThread> find_library_thread(ThreadKind kind, const void* record) {
  auto found = ThreadRegistry::instance().select(
      [&](const auto& t) { return t->kind() == kind && t->record() == record; });
  // The first match in registration order.
  return found.empty() ? nullptr : found.front();
}

std::vector<std::shared_ptr<LibraryThread>> library_threads(ThreadKind kind) {
  return ThreadRegistry::instance().select([&](const auto& t) { return t->kind() == kind; });
}

namespace {

// Asks record's threads of this kind to stop and answers them.
std::vector<std::shared_ptr<LibraryThread>> request_stops(ThreadKind kind, const void* record) {
  auto stopping = ThreadRegistry::instance().select(
      [&](const auto& t) { return t->kind() == kind && t->record() == record; });
  for (const auto& t : stopping) t->request_stop();
  return stopping;
}

void join_and_forget(const std::vector<std::shared_ptr<LibraryThread>>& stopped) {
  ThreadRegistry& registry = ThreadRegistry::instance();
  for (const auto& t : stopped) ThreadRegistry::join(*t);
  registry.remove(stopped);
  registry.reap();
}

}  // namespace

void stop_library_threads(ThreadKind kind, const void* record) {
  auto stopping = request_stops(kind, record);
  // On a library thread the threads only get the request; they stay registered until a later
  // joining stop, reap or the exit.
  if (!on_library_thread()) join_and_forget(stopping);
}

void end_library_threads(ThreadKind kind, const void* record) {
  auto stopping = request_stops(kind, record);
  // Joining its own thread would wait forever, since ended_ is only set after this body returns.
  std::erase_if(stopping, [](const auto& t) { return t->runs_on_calling_thread(); });
  join_and_forget(stopping);
}

void stop_all_library_threads() {
  ThreadRegistry& registry = ThreadRegistry::instance();
  auto stopping = registry.select([](const auto& t) { return !t->runs_on_calling_thread(); });
  for (const auto& t : stopping) t->request_stop();
  for (const auto& t : stopping) ThreadRegistry::join(*t);
  registry.remove(stopping);
}

bool on_library_thread() { return t_current != nullptr; }

}  // namespace pinwork::base
