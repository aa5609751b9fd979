#pragma once

// The encoder table: two slots, each a record of the pins and counting state.

#include <cstdint>
#include <mutex>
#include <pinwork/pinwork.hpp>

namespace pinwork::devices {

struct ENC_struct_t {
  std::mutex lock;
  DateTime next_sample;
  int32_t hdl;
  GPIO_struct_t A_Sig;
  GPIO_struct_t B_Sig;
  GPIO_struct_t SW_Sig;
  int32_t seq;
  int32_t seq_old;
  int32_t delta_old;
  int32_t delta;
  uint32_t counter;
  uint32_t cycles;
  uint32_t switchcounter;
  uint32_t counter_range;
  uint32_t sleep_ms;
  bool terminate;
  bool enc_ok;
  bool limit;
  uint8_t a_level;
  uint8_t b_level;
  uint8_t sw_level;
  uint8_t steps;
};

struct EncoderTable {
  ENC_struct_t slots[2];
  std::mutex control;  // serialises starting and stopping of threads
};

EncoderTable& encoder_table();

// Quadrature state of logical levels a and b: 0, 1, 2, 3 while A leads B.
inline int32_t quadrature_state(uint8_t a, uint8_t b) { return 2 * b + (a ^ b); }

// Applies the state of one sample to the counter, cycles and step history.
void count_step(ENC_struct_t& slot);

}  // namespace pinwork::devices
