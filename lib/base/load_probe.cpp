#include "base/load_probe.hpp"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <mutex>

namespace pinwork::os {

namespace {

thread_local sigjmp_buf* t_probe = nullptr;
struct sigaction g_previous_bus, g_previous_segv;

// Jumps back into the probing thread; a fault anywhere else gets its previous handling
// back and happens again when its instruction is retried.
void on_fault(int signal) {
  if (t_probe != nullptr) siglongjmp(*t_probe, 1);
  sigaction(signal, signal == SIGBUS ? &g_previous_bus : &g_previous_segv, nullptr);
}

// The handlers are the process's: one probe at a time.
std::mutex& probe_lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

}  // namespace

bool word_answers(const volatile uint32_t* word) {
  std::lock_guard lock(probe_lock());
  struct sigaction probing = {};
  probing.sa_handler = on_fault;
  sigemptyset(&probing.sa_mask);
  sigaction(SIGBUS, &probing, &g_previous_bus);
  sigaction(SIGSEGV, &probing, &g_previous_segv);
  sigjmp_buf jump;
  volatile bool answered = false;
  if (sigsetjmp(jump, 1) == 0) {
    t_probe = &jump;
    // The handler must see the jump target before the load can fault.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    (void)*word;
    answered = true;
  }
  t_probe = nullptr;
  sigaction(SIGBUS, &g_previous_bus, nullptr);
  sigaction(SIGSEGV, &g_previous_segv, nullptr);
  return answered;
}

}  // namespace pinwork::os
