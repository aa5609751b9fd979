#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/types.hpp>

namespace pinwork {

// An interrupt routine: gets the GPIO number whose edge came; its result lands in rslt.
using TFunctionOneArgCall = int32_t (*)(int32_t gpio);

// The kernel interface an installed record goes through.
enum t_int_path : int32_t { INT_PATH_NONE = 0, INT_PATH_CHARDEV, INT_PATH_SYSFS };

// Which edges of the pin raise the interrupt.
enum t_int_edge : int32_t { INT_EDGE_RISING = 0, INT_EDGE_FALLING, INT_EDGE_BOTH };

// The pull resistor the install asks for: left as it is, none, up or down.
enum t_int_bias : int32_t {
  INT_BIAS_AS_IS = 0,
  INT_BIAS_DISABLED,
  INT_BIAS_PULL_UP,
  INT_BIAS_PULL_DOWN
};

// Which interfaces an install may use: the character device with sysfs as fallback,
// or only one of them.
enum t_int_via : int32_t { INT_VIA_ANY = 0, INT_VIA_CHARDEV, INT_VIA_SYSFS };

// How an interrupt is installed, beyond the pin and the routine.
struct int_options_t {
  t_int_edge edge = INT_EDGE_RISING;
  t_int_bias bias = INT_BIAS_AS_IS;
  // The kernel's debounce period; 0 for none. Only the character device offers it.
  uint32_t debounce_us = 0;
  // OUTPUT: the pin is driven by the program itself (through the registers) while its
  // edges are watched.
  t_port_dir direction = INPUT;
  t_int_via via = INT_VIA_ANY;
};

// One installed edge interrupt. The caller owns it; its service thread uses it until
// gpio_int_release returns.
struct isr_t {
  int32_t busy_cnt = 0;
  int32_t gpio = 0;
  int32_t fd = -1;
  TFunctionOneArgCall func_ptr = nullptr;
  uint32_t ThreadID = 0;
  int32_t ThPrio = 0;
  int32_t run_flag = 0;
  int32_t rslt = 0;
  bool rising_edge = false;
  bool int_enable = false;
  uint32_t int_cnt = 0;
  uint32_t int_cnt_raw = 0;
  DateTime enter_isr_time = 0;
  int64_t last_isr_servicetime = 0;
  // The last edge served, set before the routine is called (so a routine reads its own
  // edge here). Through the character device: the kernel's CLOCK_MONOTONIC timestamp from
  // its interrupt handler and the line's sequence number; through sysfs: the time the
  // service thread woke and the count of edges seen.
  uint64_t edge_timestamp_ns = 0;
  uint32_t edge_seqno = 0;
  bool edge_rising = false;
  // Edges the kernel dropped because its event buffer was full (gaps in the sequence).
  uint32_t int_cnt_lost = 0;
  // Which kernel interface serves the record (t_int_path).
  int32_t int_path = 0;
};

}  // namespace pinwork
