#include "bus/interrupt_sysfs.hpp"

#include <fcntl.h>

#include <atomic>
#include <cstring>
#include <pinwork/pinwork.hpp>

#include "base/os.hpp"
#include "base/shared_field.hpp"
#include "base/unique_fd.hpp"
#include "bus/interrupt_output.hpp"

namespace pinwork {

namespace bus {

constexpr const char* kGpioRoot = "/sys/class/gpio";
constexpr size_t kSysfsDataMax = 128;

int32_t sysfs_gpio_base() {
  for (const std::string& name : os::list_dir(kGpioRoot)) {
    if (!name.starts_with("gpiochip")) continue;
    const std::string chip = std::string(kGpioRoot) + "/" + name;
    std::string label, base_text;
    if (!os::read_file(chip + "/label", label)) continue;
    // The SoC's own chip, not the firmware's expander beside it; older kernels named the
    // controller after the BCM2708 platform, BCM2711 boards after their chip.
    if (label.find("bcm2835") == std::string::npos && label.find("bcm2708") == std::string::npos &&
        label.find("bcm2711") == std::string::npos)
      continue;
    int32_t base;
    if (os::read_file(chip + "/base", base_text) && !base_text.empty() &&
        Str2Num(Select_Item(base_text, "\n", "", 1), base) && base >= 0)
      return base;
  }
  return 0;
}

std::string sysfs_pin_dir(int32_t gpio, int32_t base) {
  return std::string(kGpioRoot) + "/gpio" + std::to_string(int64_t{gpio} + base);
}

}  // namespace bus

int32_t gpio_sysfs_write(const std::string& path, const std::string& data) {
  if (data.size() > bus::kSysfsDataMax) return -1;
  char buffer[bus::kSysfsDataMax];
  std::memcpy(buffer, data.data(), data.size());
  // Write-only: sysfs refuses a read open of export and unexport, root included.
  const os::UniqueFd fd(os::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return -2;
  const ssize_t written = os::write(fd.get(), buffer, data.size());
  return written == static_cast<ssize_t>(data.size()) ? 0 : static_cast<int32_t>(written);
}

namespace bus {

int32_t open_sysfs_value(isr_t& isr, t_port_dir direction, const std::string& edge) {
  const int32_t gpio = isr.gpio;
  // A number outside the SoC's pins could name another chip's line in sysfs.
  if (gpio < 0 || gpio >= kGpioCount) return isr.fd < 0 ? -1 : 0;
  const int32_t base = sysfs_gpio_base();
  const std::string pin_dir = sysfs_pin_dir(gpio, base);
  // The kernel grants a pin's interrupt only while the pin is an input (an edge written
  // on an output fails with EIO); an output keeps it when switched over afterwards.
  if (gpio_sysfs_write(std::string(kGpioRoot) + "/export", std::to_string(int64_t{gpio} + base)) ==
          0 &&
      gpio_sysfs_write(pin_dir + "/direction", "in") == 0) {
    gpio_sysfs_write(pin_dir + "/edge", edge);
    if (direction == OUTPUT) gpio_sysfs_write(pin_dir + "/direction", "out");
  }
  const std::string value = pin_dir + "/value";
  if (os::exists(value)) {
    int fd = os::open(value.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A freshly opened value file reports an event until its first read; take it here
    // so the service thread sees only edges that come after the install.
    char discard[8];
    if (fd >= 0) os::read(fd, discard, sizeof discard);
    base::shared(isr.fd).store(fd);
  }
  return isr.fd < 0 ? -1 : 0;
}

}  // namespace bus

int32_t gpio_OpenFile(isr_t& isr, t_port_dir direction) {
  bus::put_line("gpio_OpenFile");
  return bus::open_sysfs_value(isr, direction, isr.rising_edge ? "rising" : "falling");
}

}  // namespace pinwork
