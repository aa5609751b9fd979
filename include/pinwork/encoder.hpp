#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <pinwork/gpio.hpp>

namespace pinwork {

// Up to two quadrature rotary encoders, handles 1 and 2, each sampled by its own
// library thread about once per millisecond. Values are readable from any thread at
// any time; starting and stopping a slot is for one thread at a time.
constexpr int32_t ENC_Cnt = 2;

/// Frees both slots (done by the library start).
PINWORK_API void ENC_TableInit();
/// Sets up the pins of slot handle and starts its sampling thread (stopping an old one first).
/// A switch descriptor with a negative GPIO means no switch. False on a bad handle, bad
/// counting parameters (steps 0, MAXCount 4294967295) or pins that fail their set-up.
PINWORK_API bool ENC_RotEncInit(int32_t handle, const GPIO_struct_t& A, const GPIO_struct_t& B,
                                const GPIO_struct_t& SW, bool limit, uint32_t start_value,
                                uint32_t MAXCount, uint8_t steps);
/// ENC_RotEncInit for an encoder without a switch.
PINWORK_API bool ENC_RotEncInitNoSwitch(int32_t handle, const GPIO_struct_t& A,
                                        const GPIO_struct_t& B, bool limit, uint32_t start_value,
                                        uint32_t MAXCount, uint8_t steps);
/// Kind 1: cycles, 2: switch presses, 3: counter / (MAXCount + 1), any other: counter.
PINWORK_API double ENC_GetVal(uint8_t handle, int32_t kind);
/// The position counter.
PINWORK_API double ENC_GetCounter(uint8_t handle);
/// The number of counted switch presses.
PINWORK_API double ENC_GetSwitch(uint8_t handle);
/// The counter as a fraction of MAXCount + 1.
PINWORK_API double ENC_GetFraction(uint8_t handle);
/// Stops the sampling thread of one slot and waits for it; its values stay readable.
PINWORK_API void ENC_Terminate(int32_t handle);
/// Stops both sampling threads and waits for them (done by the library exit).
PINWORK_API void ENC_TerminateAll();
/// Interactive test: encoder 1 on header pins 15, 16 and switch 18 until three presses.
PINWORK_API void ENC_Test();

}  // namespace pinwork
