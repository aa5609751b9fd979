#pragma once

// Which GPIOs the pin objects of this process own. A claim is refused while another pin
// object holds the GPIO, and also while a thread the library already runs for it (a
// software PWM, an interrupt service) drives or watches it.

#include <cstdint>
#include <string>

namespace pinwork::gpio {

// Claims gpio for owner ("an OutputPin", ...): "" when granted, else the reason, with
// the refusal logged under op ("OutputPin::open").
std::string claim_pin(const char* op, int32_t gpio, const char* owner);
// Hands back a claim made by claim_pin.
void release_pin_claim(int32_t gpio);

}  // namespace pinwork::gpio
