#pragma once

// The mapped register areas. The hot paths (pin switch, toggle test, encoder sampling)
// store and load through these pointers with precomputed indexes and skip the validated
// operations, so they must check for nullptr themselves, on a reference loaded once for
// the access: an area is unmapped before the start, on an unsupported machine, after a
// failed mapping and after the exit. A page once mapped stays mapped to the process end,
// so an access that loaded its reference before the exit cleared it still lands on it.

#include <atomic>
#include <cstdint>
#include <pinwork/pinwork.hpp>
#include <shared_mutex>

namespace pinwork::gpio {

constexpr uint32_t kGpioPageOffset = 0x200;
constexpr uint32_t kPwmPageOffset = 0x20C;
constexpr uint32_t kClkPageOffset = 0x101;

constexpr uint32_t kGpioLastIndex = 41;
// BCM2711 adds its pull registers after the 2835 layout.
constexpr uint32_t kGpioLastIndex2711 = 60;
constexpr uint32_t kPwmLastIndex = 9;
constexpr uint32_t kClkLastIndex = 41;

// GPIO word indexes (first word of each family).
constexpr uint32_t GPFSEL0 = 0, GPSET0 = 7, GPCLR0 = 10, GPLEV0 = 13, GPEDS0 = 16, GPREN0 = 19,
                   GPFEN0 = 22, GPHEN0 = 25, GPLEN0 = 28, GPAREN0 = 31, GPAFEN0 = 34, GPPUD = 37,
                   GPPUDCLK0 = 38, GPIO_PUP_PDN_CNTRL_REG0 = 57;
// PWM and clock-manager word indexes.
constexpr uint32_t PWMCTL = 0, PWMSTA = 1, PWMDMAC = 2, PWM0RNG = 4, PWM0DAT = 5, PWM0FIF = 6,
                   PWM1RNG = 8, PWM1DAT = 9;
constexpr uint32_t CM_PWMCTL = 40, CM_PWMDIV = 41;
// PWMCTL's enable and mark-space bits of the two channels; CM_PWMCTL's enable bit.
constexpr uint32_t PWEN1 = 0x0001, MSEN1 = 0x0080, PWEN2 = 0x0100, MSEN2 = 0x8000;
constexpr uint32_t kClockEnable = 0x10;
// The PWM clock's integer divisor (CM_PWMDIV bits 12 to 23) takes 32 to 4095 here.
constexpr uint32_t kMinDivisor = 32, kMaxDivisor = 4095;

extern std::atomic<volatile uint32_t*> g_gpio_map;
extern std::atomic<volatile uint32_t*> g_pwm_map;
extern std::atomic<volatile uint32_t*> g_clk_map;

inline volatile uint32_t* gpio_area() { return g_gpio_map.load(std::memory_order_relaxed); }
inline volatile uint32_t* pwm_area() { return g_pwm_map.load(std::memory_order_relaxed); }
inline volatile uint32_t* clk_area() { return g_clk_map.load(std::memory_order_relaxed); }

// The GPIO area for one sample of a sampling thread, which reads several pins at once:
// rpi_mmap_close waits until no sample that found the area mapped is alive, so once it
// returns nothing reads the closed area's levels. words() is null when unmapped.
class GpioAreaSample {
 public:
  GpioAreaSample();
  volatile uint32_t* words() const { return words_; }

 private:
  std::shared_lock<std::shared_mutex> hold_;
  volatile uint32_t* words_;
};

// False when the PWM block and its clock are mapped (or nothing is); true, with op's line,
// when only the GPIO page is, from /dev/gpiomem without root.
bool pwm_registers_refused(const char* op, int32_t gpio);

// Replaces the bits of clear in GPIO word idx by bits, under the GPIO word lock (refused
// as gpio_reg_write refuses).
void gpio_reg_update(uint32_t idx, uint32_t clear, uint32_t bits);

// The last GPIO and PWM word indexes of the board's chip.
uint32_t gpio_last_index();
uint32_t pwm_last_index();

// Puts /dev/mem and the area references back to their start values (closed, unmapped).
void reset_area_state();

}  // namespace pinwork::gpio
