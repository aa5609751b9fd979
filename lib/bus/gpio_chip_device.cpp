/*
 * Finds the SoC's GPIO chip among /dev/gpiochip* by the label its chip info reports, and leaves
 * that device open in the caller's UniqueFd.
 */
#include "bus/gpio_chip_device.hpp"

#include <fcntl.h>
#include <linux/gpio.h>

#include <algorithm>
#include <cstring>

namespace pinwork::bus {

bool is_soc_chip_label(const std::string& label) {
  return label == "pinctrl-bcm2835" || label == "pinctrl-bcm2711" || label == "pinctrl-rp1";
}

SocChip find_soc_chip(os::UniqueFd& device) {
  std::vector<std::string> names;
  for (const std::string& name : os::list_dir("/dev"))
    if (name.starts_with("gpiochip")) names.push_back(name);
  // Names are tried in sorted order, so when several chips match, the lexicographically first
  // wins.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = "/dev/" + name;
    os::UniqueFd chip(os::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!chip) continue;
    gpiochip_info info{};
    if (os::ioctl(chip.get(), GPIO_GET_CHIPINFO_IOCTL, &info) != 0) continue;
    // strnlen bounds the copy, because the kernel's fixed-size text fields need not end in a zero.
    const std::string label(info.label, strnlen(info.label, sizeof info.label));
    if (!is_soc_chip_label(label)) continue;
    device = std::move(chip);
    return {path, std::string(info.name, strnlen(info.name, sizeof info.name)), label, info.lines};
  }
  return {};
}

}  // namespace pinwork::bus
