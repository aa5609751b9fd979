#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <pinwork/gpio.hpp>
#include <pinwork/isr.hpp>
#include <string>

// Edge interrupts through the kernel's GPIO character device (sysfs GPIO files where it
// cannot serve), one service thread per record.
//
// Thread safety: the service thread calls the routine, and reads the record's flags and
// descriptor, on every pass; the caller may enable, disable and read the counters, rslt
// and last_isr_servicetime at any time (they are accessed atomically on both sides).
// gpio_int_release stops the thread and returns after it has ended, so the record may be
// freed right afterwards. The routine runs with no library lock held. A library thread
// never waits for another: a routine may release any record, its own included, and the
// released record's own thread then finishes the release once its routine has returned
// (the record stays valid until gpio_int_active answers false). A routine cannot install
// a record that a thread still serves: gpio_set_int then fails with -1 and the record
// keeps serving.

namespace pinwork {

/// Writes the shell script that sets up or removes a pin's sysfs interrupt by hand.
PINWORK_API void gpio_create_int_script(const std::string& path);
/// Writes data (at most 128 bytes) to a sysfs file opened write-only: 0 done, -1 too
/// long or failed, -2 the file did not open, or the short count.
PINWORK_API int32_t gpio_sysfs_write(const std::string& path, const std::string& data);
/// Exports the record's pin as an input, sets its edge, then makes it an output if asked
/// (the kernel grants an edge to inputs only), opens its value file: 0 when open.
PINWORK_API int32_t gpio_OpenFile(isr_t& isr, t_port_dir direction);
/// Installs routine (empty: the dummy) on the pin's rising or falling edge and starts
/// its service thread, not yet enabled: 0 done, -1 failed.
PINWORK_API int32_t gpio_set_int(isr_t& isr, int32_t gpio, TFunctionOneArgCall routine,
                                 bool rising_edge, t_port_dir direction);
/// Installs routine (empty: the dummy) on the edges options name, with the bias and
/// debounce it asks for, and starts the service thread, not yet enabled: 0 done, -1
/// failed. gpio_set_int is this with the rising or the falling edge and the direction.
PINWORK_API int32_t gpio_set_int_with(isr_t& isr, int32_t gpio, TFunctionOneArgCall routine,
                                      const int_options_t& options);
/// One edge as the service last saw it.
struct int_edge_t {
  uint64_t timestamp_ns = 0;
  uint32_t seqno = 0;
  bool rising = false;
};
/// The record's last edge as one consistent reading: timestamp, sequence number, kind.
PINWORK_API int_edge_t gpio_int_last_edge(const isr_t& isr);
/// "chardev", "sysfs" or "none".
PINWORK_API const char* gpio_int_path_name(t_int_path path);
/// Lets the service thread call the routine on each edge.
PINWORK_API void gpio_int_enable(isr_t& isr);
/// Edges are only counted from now on; writes "int Disable " and the GPIO number.
PINWORK_API void gpio_int_disable(isr_t& isr);
/// Stops and joins the service thread, clears the edge detection, closes and unexports the pin.
PINWORK_API int32_t gpio_int_release(isr_t& isr);
/// True while the record's value file is open.
PINWORK_API bool gpio_int_active(const isr_t& isr);
/// The service loop a record's thread runs: -1 after a poll or read failure, else 0.
PINWORK_API int32_t isr_handler(isr_t* isr);
/// The default routine: writes a line naming the GPIO and returns -1.
PINWORK_API int32_t pinwork_Dummy_INT(int32_t gpio);
/// The self-test's routine: writes its line, sleeps 1 ms, returns 999.
PINWORK_API int32_t gpio_int_test_isr(int32_t gpio);
/// Watches gpio's rising edge for 30 seconds, writing one status line a second. Returns
/// what installing the interrupt returned: 0, or -1 when no edge could be watched.
PINWORK_API int32_t gpio_int_test_loop(int32_t gpio);
/// gpio_int_test_loop on GPIO 22.
PINWORK_API void gpio_int_test();

}  // namespace pinwork
