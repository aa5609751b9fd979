#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <pinwork/gpio.hpp>

namespace pinwork {

/// Name of a GPIO word ("GPFSEL1", "GPPUD0", "Reg[6]").
PINWORK_API std::string gpio_reg_name(uint32_t idx);
/// Dump line of a GPIO word: name, bit string and the decoded pins or the hex value.
PINWORK_API std::string gpio_reg_line(uint32_t idx, uint32_t value);
/// Name of a PWM word ("PWMCTL", "PWM0RNG", "Reg[3]").
PINWORK_API std::string pwm_reg_name(uint32_t idx);
/// Dump line of a PWM or clock word: name, bit string and the hex value.
PINWORK_API std::string pwm_reg_line(uint32_t idx, uint32_t value);
/// Prints the bit-position ruler that lines up with the dump lines.
PINWORK_API void show_reg_ruler();
/// Prints the GPIO area: summary, ruler and words 0 to 41.
PINWORK_API void GPIO_show_regs();
/// Prints the PWM area: summary, ruler and words 0 to 9.
PINWORK_API void pwm_show_regs();
/// Prints the PWM clock: summary, ruler and words 40 and 41.
PINWORK_API void clk_show_regs();
/// Signal, direction and level texts of a header pin.
PINWORK_API void hdrpin_info(int32_t hdrpin, std::string& signal, std::string& direction,
                             std::string& level);
/// Prints the connector listing, two header pins a line.
PINWORK_API void hdrpin_show();
/// Prints a pin descriptor in four lines.
PINWORK_API void GPIO_ShowStruct(const GPIO_struct_t& gpio_struct);
/// Prints the board information, the three area dumps and the connector listing.
PINWORK_API void rpi_show_all();

}  // namespace pinwork
