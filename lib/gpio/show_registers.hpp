#pragma once

// Pieces of the register dumps that the two GPIO chips share.

#include <cstdint>
#include <string>

namespace pinwork::gpio {

// 32 binary digits, a blank after every fourth except the last.
std::string bit_string(uint32_t value);
// The dump's head line (the area's physical page, the page size, where it is mapped) and
// the bit ruler.
void show_area_at(const std::string& title, uint32_t physical_page,
                  const std::string& pointer_label, const volatile uint32_t* area);

void show_bcm_gpio_registers();
void show_rp1_gpio_registers();
std::string bcm_reg_name(uint32_t idx);
std::string rp1_reg_name(uint32_t idx);

}  // namespace pinwork::gpio
