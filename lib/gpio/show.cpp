/*
 * Prints diagnostic views of the hardware: register dumps of the GPIO, PWM and clock areas, a
 * table of the 40-pin header, and the fields of one GPIO record. Each dump opens with a head line
 * and a bit ruler from show_area_at. It then prints one line per 32-bit register with its name,
 * its bits in groups of four, and either its hex value or, for function-select words, each covered
 * pin's mode. Register names and the GPIO and clock dumps go through gpio::pin_chip(), so the same
 * calls serve both chips. bcm_reg_name and show_bcm_gpio_registers are the BCM283x side.
 */
#include <algorithm>
#include <cstdlib>
#include <pinwork/pinwork.hpp>

#include "base/print.hpp"
#include "base/shared_field.hpp"
#include "core/board_soc.hpp"
#include "gpio/areas.hpp"
#include "gpio/number_text.hpp"
#include "gpio/pin_chip.hpp"
#include "gpio/show_registers.hpp"

namespace pinwork {

namespace {

using gpio::bit_string;
using gpio::fixed_decimals;

// The physical page is the board's peripheral base page plus the area's page offset.
void show_area(const std::string& title, uint32_t page_offset, const std::string& pointer_label,
               const volatile uint32_t* area) {
  gpio::show_area_at(title, static_cast<uint32_t>(peripheral_base_page()) + page_offset,
                     pointer_label, area);
}

struct PinCode {
  int32_t code;
  const char* label;
};

// Header pins that carry no GPIO, as hdrpin_to_gpio reports them; a code from -100 to -93 that is
// missing here is left without a label.
constexpr PinCode kPinLabels[] = {
    {-93, "ID SD"}, {-94, "ID SC"}, {-96, "GND"}, {-97, "3.3V"}, {-98, "5V"}};

std::string port_dir_name(t_port_dir dir) {
  constexpr const char* kNames[] = {"INPUT", "OUTPUT", "ALT5",  "ALT4",  "ALT0",   "ALT1",
                                    "ALT2",  "ALT3",   "PWMHW", "PWMSW", "control"};
  // Indexes kNames by the enum value, so it relies on INPUT being 0 and the enumerators following
  // the order of the names; any other value prints as a number.
  return dir >= INPUT && dir <= control ? kNames[dir] : Num2Str(dir);
}

}  // namespace

namespace gpio {

// For example, 0xA0000001 gives 1010 0000 0000 0000 0000 0000 0000 0001.
std::string bit_string(uint32_t value) {
  std::string text;
  for (int bit = 31; bit >= 0; --bit) {
    text += (value >> bit & 1) ? '1' : '0';
    if (bit % 4 == 0 && bit != 0) text += ' ';
  }
  return text;
}

void show_area_at(const std::string& title, uint32_t physical_page,
                  const std::string& pointer_label, const volatile uint32_t* area) {
  base::print_line(title + Num2Hex(physical_page, 8) + "  PageSize: " + UNum2Str(4096) +
                   pointer_label + Num2Hex(reinterpret_cast<uintptr_t>(area), 8));
  show_reg_ruler();
}

std::string bcm_reg_name(uint32_t idx) {
  struct Group {
    uint32_t first, count;
    const char* name;
  };
  // Each group is a first index and a count, with its members numbered from 0: idx 23 gives
  // GPFEN1, idx 37 gives GPPUD0, and idx 6, in no group, gives Reg[6].
  constexpr Group kGroups[] = {
      {0, 6, "GPFSEL"},  {7, 2, "GPSET"},  {10, 2, "GPCLR"},   {13, 2, "GPLEV"}, {16, 2, "GPEDS"},
      {19, 2, "GPREN"},  {22, 2, "GPFEN"}, {25, 2, "GPHEN"},   {28, 2, "GPLEN"}, {31, 2, "GPAREN"},
      {34, 2, "GPAFEN"}, {37, 1, "GPPUD"}, {38, 2, "GPPUDCLK"}};
  constexpr Group kPulls2711 = {57, 4, "GPIO_PUP_PDN_CNTRL_REG"};
  // On BCM2711, indices 57 to 60 are named GPIO_PUP_PDN_CNTRL_REG0 to 3, and the GPPUD words show
  // by number only.
  if (core::board_soc() == core::Soc::bcm2711) {
    // BCM2711 has its pull registers in place of the GPPUD sequence.
    if (idx >= kPulls2711.first && idx < kPulls2711.first + kPulls2711.count)
      return kPulls2711.name + UNum2Str(idx - kPulls2711.first);
    if (idx >= gpio::GPPUD && idx <= gpio::GPPUDCLK0 + 1) return "Reg[" + UNum2Str(idx) + "]";
  }
  for (const Group& group : kGroups)
    if (idx >= group.first && idx < group.first + group.count)
      return group.name + UNum2Str(idx - group.first);
  return "Reg[" + UNum2Str(idx) + "]";
}

void show_bcm_gpio_registers() {
  show_area("GPIOBase : ", kGpioPageOffset, " GPIO-Map-ptr:  0x", gpio_area());
  for (uint32_t idx = 0; idx <= kGpioLastIndex; ++idx)
    base::print_line(gpio_reg_line(idx, gpio_reg_read(idx)));
  // Words past kGpioLastIndex are printed only when the chip reaches further, and then only from
  // GPIO_PUP_PDN_CNTRL_REG0 on, skipping the words in between.
  if (gpio_last_index() > kGpioLastIndex)
    for (uint32_t idx = GPIO_PUP_PDN_CNTRL_REG0; idx <= gpio_last_index(); ++idx)
      base::print_line(gpio_reg_line(idx, gpio_reg_read(idx)));
}

}  // namespace gpio

std::string gpio_reg_name(uint32_t idx) { return gpio::pin_chip().register_name(idx); }

std::string gpio_reg_line(uint32_t idx, uint32_t value) {
  const std::string name = gpio_reg_name(idx);
  // The long BCM2711 names stay whole rather than cut to the column.
  std::string line =
      FixWidth(name, static_cast<uint16_t>(std::max<size_t>(9, name.size())), false) + ": " +
      bit_string(value) + " ";
  // A function-select word lists its ten pins instead of a hex value, highest first, so idx 2
  // lists P29 down to P20.
  if (!gpio::pin_chip().is_function_select_word(idx)) return line + "0x" + Num2Hex(value, 8);
  for (int32_t n = static_cast<int32_t>(idx) * 10 + 9; n >= static_cast<int32_t>(idx) * 10; --n)
    line += "P" + Num2Dec2(static_cast<uint16_t>(n)) + ":" +
            gpio_mode_text(n, gpio_get_FSEL(n), false) + " ";
  return line;
}

std::string pwm_reg_name(uint32_t idx) { return gpio::pin_chip().pwm().register_name(idx); }

std::string pwm_reg_line(uint32_t idx, uint32_t value) {
  const std::string name = pwm_reg_name(idx);
  return FixWidth(name, static_cast<uint16_t>(std::max<size_t>(9, name.size())), false) + ": " +
         bit_string(value) + " 0x" + Num2Hex(value, 8);
}

void show_reg_ruler() {
  // The 11-character label matches a name padded to 9 plus ": ", so each ruler digit stands over
  // its bit whenever the name has at most 9 characters.
  std::string line = "Adr(1F-0): ";
  for (int bit = 31; bit >= 0; --bit) {
    // Each digit is the low hex digit of the bit number, so the ruler reads FEDC BA98 7654 3210
    // twice.
    line += "0123456789ABCDEF"[bit & 15];
    if (bit % 4 == 0) line += ' ';
  }
  base::print_line(line);
}

void GPIO_show_regs() { gpio::pin_chip().show_registers(); }

void pwm_show_regs() {
  const gpio::PwmChip& chip = gpio::pin_chip().pwm();
  // This head line uses the PWM chip's own physical page rather than the peripheral base plus an
  // offset.
  gpio::show_area_at("PWMBase  : ", chip.physical_page(), " PWM-Map-ptr:   0x", gpio::pwm_area());
  for (uint32_t idx = 0; idx <= chip.last_index(); ++idx)
    base::print_line(pwm_reg_line(idx, pwm_reg_read(idx)));
}

void clk_show_regs() { gpio::pin_chip().pwm().show_clock_registers(); }

void hdrpin_info(int32_t hdrpin, std::string& signal, std::string& direction, std::string& level) {
  const int32_t code = hdrpin_to_gpio(hdrpin);
  // The outputs are cleared first, so a pin without GPIO leaves direction and level empty.
  signal.clear();
  direction.clear();
  level.clear();
  if (code >= -100 && code <= -93) {
    for (const PinCode& pin : kPinLabels)
      if (pin.code == code) signal = pin.label;
    return;
  }
  // Any other negative code is taken by its absolute value as a GPIO number.
  const int32_t gpio = std::abs(code);
  signal = "GPIO" + Num2Dec2(static_cast<uint16_t>(gpio));
  const uint8_t code_fsel = gpio_get_FSEL(gpio);
  direction = gpio_mode_text(gpio, code_fsel, false);
  // Function-select codes 0 and 1 are plain input and output, so the level is read. Other codes
  // are alternate functions, and the signal becomes that function's name, with the GPIO name
  // passed as the last argument.
  if (code_fsel <= 1)
    level = Bool2LVL(gpio_read_pin(gpio));
  else
    signal = gpio_alt_name(gpio, gpio_fsel_to_alt(code_fsel), signal);
}

void hdrpin_show() {
  base::print_line("PIN Header (" + rpi_hw() + " " + rpi_rev() + "):");
  base::print_line("Signal    DIR V Pin  Pin V DIR Signal");
  std::string line;
  for (int32_t pin = 1; pin <= 40; ++pin) {
    std::string signal, direction, level;
    hdrpin_info(pin, signal, direction, level);
    signal = FixWidth(signal, 9, false);
    direction = FixWidth(direction, 3, false);
    level = FixWidth(level, 1, false);
    // An odd pin starts the line on the left, signal first, and the even pin after it completes
    // the line mirrored on the right, so 40 pins give 20 lines.
    if (pin % 2 == 1) {
      line = signal + " " + direction + " " + level + " " + Num2Str(pin, 2);
    } else {
      base::print_line(line + " || " + Num2Str(pin, 2) + " " + level + " " + direction + " " +
                       signal);
    }
  }
}

void GPIO_ShowStruct(const GPIO_struct_t& gpio_struct) {
  const GPIO_struct_t& s = gpio_struct;
  const PWM_struct_t& pwm = s.PWM;
  base::print_line("GPIO_ShowStruct: " + s.description + " Port_Dir:" + port_dir_name(s.Port_Dir) +
                   " initok:" + Bool2Str(s.initok) +
                   " Simulation:" + Bool2Str((s.portflags >> Simulation) & 1));
  base::print_line("HWPin:" + Num2Str(s.HWPin) + " GPIO" + Num2Str(s.gpio) +
                   " nr:" + Num2Str(s.nr) + " State:" + Bool2Str(s.State));
  base::print_line("idxofs_1Bit:0x" + Num2Hex(static_cast<uint32_t>(s.idxofs_1Bit), 2) +
                   " mask_1Bit:0x" + Num2Hex(s.mask_1Bit, 8) + " idxofs_3Bit:0x" +
                   Num2Hex(static_cast<uint32_t>(s.idxofs_3Bit), 2) + " mask_3Bit:0x" +
                   Num2Hex(s.mask_3Bit, 8));
  // Duty cycle and period go through load_shared because a software PWM thread reads these fields
  // while callers write them.
  base::print_line(
      "pwm_mode:" + UNum2Str(pwm.pwm_mode) + " pwm_freq:" + fixed_decimals(pwm.pwm_freq, 2) +
      " pwm_dutyrange:" + UNum2Str(pwm.pwm_dutyrange) + " value:" + UNum2Str(pwm.value) +
      " pwm_dutycycle_us:" + UNum2Str(base::load_shared(pwm.pwm_dutycycle_us)) +
      " pwm_period_us:" + UNum2Str(base::load_shared(pwm.pwm_period_us)));
}

void rpi_show_all() {
  rpi_show_info();
  base::print_line("");
  GPIO_show_regs();
  base::print_line("");
  pwm_show_regs();
  base::print_line("");
  clk_show_regs();
  base::print_line("");
  hdrpin_show();
}

}  // namespace pinwork
