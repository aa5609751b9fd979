#include "bus/interrupt_service.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <pinwork/pinwork.hpp>

#include "base/clock.hpp"
#include "base/library_thread.hpp"
#include "base/os.hpp"
#include "base/shared_field.hpp"
#include "bus/interrupt_chardev.hpp"
#include "bus/interrupt_output.hpp"
#include "bus/interrupt_sysfs.hpp"

namespace pinwork {

namespace {

using base::LibraryThread;
using base::shared;
using base::ThreadKind;

constexpr int kPollTimeoutMs = 1000;

// Every service thread watches standard input, yet each byte is for one of them. One byte
// wakes them all; under this lock only the first still finds it there, and the others
// go back to their poll instead of blocking in a read that no release could end.
std::mutex g_stdin_mutex;

// 1: a byte was read, 0: end of file, -1: the read failed; nothing when another thread
// took the byte first.
std::optional<ssize_t> take_stdin_byte(char& byte) {
  std::lock_guard lock(g_stdin_mutex);
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (os::poll(&input, 1, 0) != 1 || !(input.revents & POLLIN)) return std::nullopt;
  return os::read(STDIN_FILENO, &byte, 1);
}

// Without standard input the lowest free number, 0, goes to the next descriptor opened:
// then it is some record's value file or wake descriptor, and no thread may read it. A
// record whose thread was asked to stop may be gone and is not looked at.
bool descriptor_zero_serves_a_record() {
  return base::any_library_thread(ThreadKind::interrupt_service, [](const LibraryThread& t) {
    if (t.wake_descriptor() == STDIN_FILENO) return true;
    const auto* record = static_cast<const isr_t*>(t.record());
    return !t.stop_requested() && shared(record->fd).load() == STDIN_FILENO;
  });
}

int wake_descriptor(const isr_t* isr) {
  auto thread = base::find_library_thread(ThreadKind::interrupt_service, isr);
  return thread ? thread->wake_descriptor() : -1;
}

bool served_by_calling_thread(const isr_t& isr) {
  auto thread = base::find_library_thread(ThreadKind::interrupt_service, &isr);
  return thread && thread->runs_on_calling_thread();
}

bool start_service(isr_t& isr) {
  auto started = std::make_shared<std::promise<uint32_t>>();
  auto thread_id = started->get_future();
  auto thread = base::start_library_thread(ThreadKind::interrupt_service, &isr,
                                           [&isr, started](LibraryThread&) {
                                             started->set_value(static_cast<uint32_t>(::gettid()));
                                             isr_handler(&isr);
                                           });
  if (!thread) return false;
  isr.ThreadID = thread_id.get();
  int policy;
  sched_param param{};
  isr.ThPrio = pthread_getschedparam(thread->native_handle(), &policy, &param) == 0
                   ? param.sched_priority
                   : 0;
  return true;
}

// The release's own steps once no thread polls the record's value file any more.
void release_pin(isr_t& isr) {
  const int32_t gpio = isr.gpio;
  gpio_set_edge_rising(gpio, false);
  gpio_set_edge_falling(gpio, false);
  const int fd = shared(isr.fd).load();
  if (fd >= 0) {
    // Closing a line request hands the line back to the kernel; a sysfs pin is unexported.
    os::close(fd);
    const bool sysfs = shared(isr.int_path).exchange(INT_PATH_NONE) == INT_PATH_SYSFS;
    if (sysfs && gpio >= 0 && gpio < kGpioCount)
      gpio_sysfs_write("/sys/class/gpio/unexport", std::to_string(gpio + bus::sysfs_gpio_base()));
    // Last: once it reads -1, a record released from a routine may be freed.
    shared(isr.fd).store(-1);
  }
}

void call_routine(isr_t& isr, int32_t gpio) {
  shared(isr.int_cnt).fetch_add(1);
  shared(isr.busy_cnt).fetch_add(1);
  const DateTime enter = now_local();
  shared(isr.enter_isr_time).store(enter);
  TFunctionOneArgCall routine = shared(isr.func_ptr).load();
  shared(isr.rslt).store((routine ? routine : pinwork_Dummy_INT)(gpio));
  shared(isr.last_isr_servicetime).store(MillisBetween(now_local(), enter));
  shared(isr.busy_cnt).fetch_sub(1);
}

int32_t leave(const char* line, int32_t result) {
  bus::put_line(line);
  return result;
}

// Keeps a record's last-edge fields one reading for gpio_int_last_edge.
std::mutex g_last_edge_mutex;

void serve_edge(isr_t& isr, uint64_t timestamp_ns, uint32_t seqno, bool rising) {
  {
    std::lock_guard lock(g_last_edge_mutex);
    shared(isr.edge_timestamp_ns).store(timestamp_ns);
    shared(isr.edge_seqno).store(seqno);
    shared(isr.edge_rising).store(rising);
  }
  shared(isr.int_cnt_raw).fetch_add(1);
  if (shared(isr.int_enable).load()) call_routine(isr, shared(isr.gpio).load());
}

// One sysfs event: reading the value file from its start takes it. The level read tells
// the edge's kind; the time is when this thread woke, sysfs has no timestamp of its own.
bool serve_value_event(isr_t& isr, int fd, char (&buffer)[64]) {
  os::lseek(fd, 0, SEEK_SET);
  const ssize_t n = os::read(fd, buffer, sizeof buffer);
  if (n == -1) return false;
  serve_edge(isr, static_cast<uint64_t>(base::monotonic_ns()), shared(isr.int_cnt_raw).load() + 1,
             n > 0 && buffer[0] == '1');
  return true;
}

// Gaps in the line's sequence numbers are edges the kernel dropped when its buffer was full.
struct LineSequence {
  uint32_t last = 0;
  bool overflow_logged = false;
};

// Every event one read returns is counted and served, in the kernel's order.
bool serve_line_events(isr_t& isr, int fd, LineSequence& sequence) {
  gpio_v2_line_event events[16];
  const ssize_t n = os::read(fd, events, sizeof events);
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  for (size_t i = 0; i < static_cast<size_t>(n) / sizeof events[0]; ++i) {
    const gpio_v2_line_event& event = events[i];
    if (event.line_seqno > sequence.last + 1) {
      const uint32_t lost = event.line_seqno - sequence.last - 1;
      shared(isr.int_cnt_lost).fetch_add(lost);
      if (!sequence.overflow_logged)
        LOG_Line(Log_WARNING, "isr_handler: the kernel dropped " + Num2Str(lost) +
                                  " edges of GPIO" + Num2Str(shared(isr.gpio).load()) +
                                  " (its event buffer was full)");
      sequence.overflow_logged = true;
    }
    sequence.last = event.line_seqno;
    serve_edge(isr, event.timestamp_ns, event.line_seqno,
               event.id == GPIO_V2_LINE_EVENT_RISING_EDGE);
  }
  return true;
}

void apply_bias_through_registers(int32_t gpio, t_int_bias bias) {
  if (bias == INT_BIAS_DISABLED)
    gpio_set_PULLUPORDOWN(gpio, false, false);
  else if (bias == INT_BIAS_PULL_UP || bias == INT_BIAS_PULL_DOWN)
    gpio_set_PULLUPORDOWN(gpio, true, bias == INT_BIAS_PULL_UP);
}

const char* sysfs_edge_text(t_int_edge edge) {
  return edge == INT_EDGE_BOTH ? "both" : edge == INT_EDGE_RISING ? "rising" : "falling";
}

// Opens the pin's edges: the kernel's character device first, sysfs where it cannot
// serve (no chip device, no v2 interface, the line exported through sysfs by someone).
int32_t open_for_edges(isr_t& isr, const int_options_t& options) {
  const int32_t gpio = isr.gpio;
  const std::string pin = "gpio_set_int: GPIO" + Num2Str(gpio);
  bus::put_line("gpio_OpenFile");
  if (options.via != INT_VIA_SYSFS) {
    const int fd = bus::request_edge_line(gpio, options);
    if (fd >= 0) {
      shared(isr.fd).store(fd);
      isr.int_path = INT_PATH_CHARDEV;
      LOG_Line(LOG_DEBUG, pin + " through the GPIO character device");
      // The kernel watches edges on inputs only; the GPIO block detects them at the pad
      // whatever drives it, so a pin the program drives itself becomes an output here,
      // behind the kernel's back. Its latch first takes the level the pin has, so that
      // the switch is no edge of its own.
      if (options.direction == OUTPUT) {
        gpio_write_pin(gpio, gpio_read_pin(gpio));
        gpio_set_OUTPUT(gpio);
      }
      return 0;
    }
    const std::string reason = std::strerror(-fd);
    if (options.via == INT_VIA_CHARDEV) {
      LOG_Line(Log_ERROR, pin + ": the GPIO character device refused the line: " + reason);
      return -1;
    }
    LOG_Line(LOG_DEBUG, pin + ": no GPIO character device line (" + reason + "), trying sysfs");
  }
  if (options.debounce_us > 0) {
    LOG_Line(Log_ERROR, pin + ": a debounce period needs the GPIO character device");
    return -1;
  }
  apply_bias_through_registers(gpio, options.bias);
  if (bus::open_sysfs_value(isr, options.direction, sysfs_edge_text(options.edge)) != 0) return -1;
  isr.int_path = INT_PATH_SYSFS;
  LOG_Line(LOG_DEBUG, pin + " through sysfs");
  return 0;
}

}  // namespace

namespace bus {

void clear_interrupt_run_flags() {
  // Records being released are left alone: they may be gone once their thread ends.
  base::any_library_thread(ThreadKind::interrupt_service, [](const LibraryThread& t) {
    if (!t.stop_requested() && !t.runs_on_calling_thread()) {
      auto* record = static_cast<isr_t*>(const_cast<void*>(t.record()));
      shared(record->int_enable).store(false);
      shared(record->run_flag).store(0);
    }
    return false;
  });
}

}  // namespace bus

int32_t pinwork_Dummy_INT(int32_t gpio) {
  bus::put_line("pinwork_Dummy_INT fired for GPIO" + Num2Str(gpio));
  return -1;
}

int32_t isr_handler(isr_t* isr) {
  const int wake_fd = wake_descriptor(isr);
  bus::put_line("## " + Num2Str(shared(isr->gpio).load()));
  if (shared(isr->run_flag).load() != 1 || shared(isr->fd).load() < 0)
    return leave("exiting isr_handler (flag)", 0);
  bus::put_line("isr_handler running for GPIO" + Num2Str(shared(isr->gpio).load()));
  // Standard input is watched for typed bytes until it ends or proves to be a record's.
  bool watch_stdin = true;
  char buffer[64];
  // A line request reports its events as readable data, a sysfs value file as priority data.
  const bool line_request = shared(isr->int_path).load() == INT_PATH_CHARDEV;
  const short edge_event = line_request ? POLLIN : POLLPRI;
  LineSequence sequence;
  for (;;) {
    const int fd = shared(isr->fd).load();
    pollfd fds[3] = {
        {watch_stdin ? STDIN_FILENO : -1, POLLIN, 0}, {fd, edge_event, 0}, {wake_fd, POLLIN, 0}};
    const int ready = os::poll(fds, 3, kPollTimeoutMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return leave("poll() failed!", -1);
    }
    if (ready == 0) bus::put_line("poll() timeout.");
    if (fds[1].revents & edge_event) {
      const bool served = line_request ? serve_line_events(*isr, fd, sequence)
                                       : serve_value_event(*isr, fd, buffer);
      if (!served) return leave("read failed for interrupt", -1);
    }
    if (fds[0].revents & POLLIN) {
      if (descriptor_zero_serves_a_record()) {
        watch_stdin = false;
      } else if (const std::optional<ssize_t> n = take_stdin_byte(buffer[0])) {
        if (*n == -1) return leave("read failed for stdin read", -1);
        if (*n == 0)
          watch_stdin = false;
        else
          bus::put_line("poll() stdin read 0x" + Num2Hex(static_cast<uint8_t>(buffer[0]), 2));
      }
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      watch_stdin = false;
    }
    // A stop (a release, the exit) wakes the thread at once instead of letting it wait
    // for the timeout; what it writes is the same.
    if (fds[2].revents & POLLIN) {
      bus::put_line("poll() timeout.");
      return leave("exiting isr_handler (timeout)", 0);
    }
    if (ready == 0 && shared(isr->run_flag).load() == 0)
      return leave("exiting isr_handler (timeout)", 0);
  }
}

int32_t gpio_set_int(isr_t& isr, int32_t gpio, TFunctionOneArgCall routine, bool rising_edge,
                     t_port_dir direction) {
  int_options_t options;
  options.edge = rising_edge ? INT_EDGE_RISING : INT_EDGE_FALLING;
  options.direction = direction;
  return gpio_set_int_with(isr, gpio, routine, options);
}

namespace {

// False when the record cannot be installed from here (its own routine, or a library
// thread while the record is still served); stops a thread still serving it otherwise.
bool take_record(isr_t& isr) {
  // A routine re-installing its own record: its thread cannot stop and join itself, so
  // the record is left serving as it is.
  if (served_by_calling_thread(isr)) {
    LOG_Line(Log_ERROR,
             "gpio_set_int: GPIO" + Num2Str(isr.gpio) + " is served by the calling thread");
    return false;
  }
  auto earlier = base::find_library_thread(ThreadKind::interrupt_service, &isr);
  // A library thread never waits for another, so from a routine a record still served by
  // its thread cannot be installed again.
  if (earlier && !earlier->ended() && base::on_library_thread()) {
    LOG_Line(Log_ERROR,
             "gpio_set_int: GPIO" + Num2Str(isr.gpio) + " is still served by its thread");
    return false;
  }
  // One thread per record: one still serving it (a re-install) is stopped first, and its
  // value file closed rather than forgotten.
  if (earlier) {
    base::stop_library_threads(ThreadKind::interrupt_service, &isr);
    if (isr.fd >= 0) os::close(isr.fd);
  }
  return true;
}

void reset_record(isr_t& isr, int32_t gpio, const int_options_t& options) {
  isr.gpio = gpio;
  isr.run_flag = 1;
  isr.rslt = 0;
  isr.rising_edge = options.edge != INT_EDGE_FALLING;
  isr.int_enable = false;
  isr.fd = -1;
  isr.int_cnt = 0;
  isr.int_cnt_raw = 0;
  isr.busy_cnt = 0;
  isr.func_ptr = pinwork_Dummy_INT;
  isr.last_isr_servicetime = 0;
  isr.enter_isr_time = now_local();
  isr.edge_timestamp_ns = 0;
  isr.edge_seqno = 0;
  isr.edge_rising = false;
  isr.int_cnt_lost = 0;
  isr.int_path = INT_PATH_NONE;
}

// The pin's edge source opened and its service thread started: 0, else -1.
int32_t install(isr_t& isr, int32_t gpio, TFunctionOneArgCall routine,
                const int_options_t& options) {
  gpio_set_INPUT(gpio);
  if (options.edge != INT_EDGE_FALLING) gpio_set_edge_rising(gpio, true);
  if (options.edge != INT_EDGE_RISING) gpio_set_edge_falling(gpio, true);
  if (open_for_edges(isr, options) != 0) {
    bus::put_line("Could not install INT for GPIO" + Num2Str(gpio));
    return -1;
  }
  if (routine) {
    isr.func_ptr = routine;
    bus::put_line("Int routine installed for GPIO" + Num2Str(gpio));
  }
  if (start_service(isr)) return 0;
  LOG_Line(Log_ERROR, "gpio_set_int: no service thread for GPIO" + Num2Str(gpio));
  return -1;
}

}  // namespace

int32_t gpio_set_int_with(isr_t& isr, int32_t gpio, TFunctionOneArgCall routine,
                          const int_options_t& options) {
  if (!take_record(isr)) return leave("gpio_set_int error -1", -1);
  reset_record(isr, gpio, options);
  // Numbers above the SoC's last pin take the same steps: the register calls refuse them
  // and gpio_OpenFile touches no sysfs file for them, so they fail like a pin without a
  // value file.
  const int32_t result = gpio >= 0 ? install(isr, gpio, routine, options) : -1;
  if (result != 0) bus::put_line("gpio_set_int error " + Num2Str(result));
  return result;
}

void gpio_int_enable(isr_t& isr) { shared(isr.int_enable).store(true); }

void gpio_int_disable(isr_t& isr) {
  shared(isr.int_enable).store(false);
  bus::put_line("int Disable " + Num2Str(isr.gpio));
}

int32_t gpio_int_release(isr_t& isr) {
  shared(isr.run_flag).store(0);
  shared(isr.int_enable).store(false);
  auto thread = base::find_library_thread(ThreadKind::interrupt_service, &isr);
  if (thread && base::on_library_thread()) {
    // From a routine: the record's own thread finishes the release once its loop ends,
    // so no service thread ever waits for another.
    thread->request_stop();
    if (thread->run_at_end([&isr] { release_pin(isr); })) return 0;
  } else if (thread) {
    base::stop_library_threads(ThreadKind::interrupt_service, &isr);
  }
  release_pin(isr);
  return 0;
}

bool gpio_int_active(const isr_t& isr) { return shared(isr.fd).load() >= 0; }

int_edge_t gpio_int_last_edge(const isr_t& isr) {
  std::lock_guard lock(g_last_edge_mutex);
  return {shared(isr.edge_timestamp_ns).load(), shared(isr.edge_seqno).load(),
          shared(isr.edge_rising).load()};
}

const char* gpio_int_path_name(t_int_path path) {
  switch (path) {
    case INT_PATH_CHARDEV: return "chardev";
    case INT_PATH_SYSFS: return "sysfs";
    default: return "none";
  }
}

}  // namespace pinwork
