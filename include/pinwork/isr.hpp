#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/types.hpp>

namespace pinwork {

// An interrupt routine: gets the GPIO number whose edge came; its result lands in rslt.
using TFunctionOneArgCall = int32_t (*)(int32_t gpio);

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
};

}  // namespace pinwork
