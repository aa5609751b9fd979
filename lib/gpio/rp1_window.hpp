#pragma once

// Where RP1's peripherals sit in the processor's address space. RP1 hangs off a PCIe
// port: its own address 0xc0_40000000 reaches the processor through the PCIe port's
// window, which the device tree describes in two steps (RP1 to PCI, PCI to CPU).

#include <cstdint>
#include <string>

namespace pinwork::gpio::rp1 {

constexpr uint64_t kIoBank0Offset = 0xd0000;
constexpr uint64_t kPwm0Offset = 0x98000;

// Translates RP1's window through the device tree; without a readable translation, the
// Pi 5's fixed address. Read at mapping time.
uint64_t window_address();
// The CPU address of a peripheral offset, from the window found by the last mapping.
uint64_t address_of(uint64_t offset);
void remember_window(uint64_t address);
// The platform device the kernel names PWM0 by ("1f00098000.pwm").
std::string pwm0_device_name();

}  // namespace pinwork::gpio::rp1
