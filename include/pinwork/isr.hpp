#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/types.hpp>

namespace pinwork {

// An interrupt routine: gets the GPIO number whose edge came, returns a value the
// library stores in the record's rslt.
using TFunctionOneArgCall = int32_t (*)(int32_t gpio);

// One installed interrupt. Owned by the caller; the service thread uses it by address
// for as long as it runs.
struct isr_t {
  int32_t busy_cnt;
  int32_t gpio;
  int32_t fd;
  TFunctionOneArgCall func_ptr;
  uint32_t ThreadID;
  int32_t ThPrio;
  int32_t run_flag;
  int32_t rslt;
  bool rising_edge;
  bool int_enable;
  uint32_t int_cnt;
  uint32_t int_cnt_raw;
  DateTime enter_isr_time;
  int64_t last_isr_servicetime;
};

}  // namespace pinwork
