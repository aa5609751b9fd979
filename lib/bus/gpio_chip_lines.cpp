/*
 * Reads every line of the SoC's GPIO chip through the v2 line-info ioctl into a gpio_chip_t. Each
 * line's flag bits become the record's booleans and its edge and bias texts. The chip device is
 * found and opened once, and closed when gpio_chip_read returns. Any failure is logged and gives
 * false.
 */
#include <linux/gpio.h>

#include <cerrno>
#include <cstring>
#include <pinwork/pinwork.hpp>

#include "base/os.hpp"
#include "bus/gpio_chip_device.hpp"

namespace pinwork {

namespace {

template <size_t N>
std::string text_of(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

const char* edge_of(uint64_t flags) {
  const bool rising = flags & GPIO_V2_LINE_FLAG_EDGE_RISING;
  const bool falling = flags & GPIO_V2_LINE_FLAG_EDGE_FALLING;
  if (rising && falling) return "both";
  if (rising) return "rising";
  return falling ? "falling" : "none";
}

const char* bias_of(uint64_t flags) {
  // Pull-up is tested first, so a line flagged both ways reads "pull-up"; a line with no bias flag
  // reads "as-is".
  if (flags & GPIO_V2_LINE_FLAG_BIAS_PULL_UP) return "pull-up";
  if (flags & GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN) return "pull-down";
  return (flags & GPIO_V2_LINE_FLAG_BIAS_DISABLED) ? "disabled" : "as-is";
}

// The kernel reports a debounce period only as an attribute, and only while one is set.
uint32_t debounce_of(const gpio_v2_line_info& info) {
  // The loop is also bounded by the array's size, whatever num_attrs claims.
  for (uint32_t i = 0; i < info.num_attrs && i < GPIO_V2_LINE_NUM_ATTRS_MAX; ++i)
    if (info.attrs[i].id == GPIO_V2_LINE_ATTR_ID_DEBOUNCE) return info.attrs[i].debounce_period_us;
  return 0;
}

gpio_line_t line_of(const gpio_v2_line_info& info) {
  gpio_line_t line;
  line.offset = info.offset;
  line.name = text_of(info.name);
  line.consumer = text_of(info.consumer);
  line.used = info.flags & GPIO_V2_LINE_FLAG_USED;
  line.output = info.flags & GPIO_V2_LINE_FLAG_OUTPUT;
  line.active_low = info.flags & GPIO_V2_LINE_FLAG_ACTIVE_LOW;
  line.edge = edge_of(info.flags);
  line.bias = bias_of(info.flags);
  line.debounce_us = debounce_of(info);
  return line;
}

}  // namespace

bool gpio_chip_read(gpio_chip_t& chip) {
  os::UniqueFd device;
  const bus::SocChip soc = bus::find_soc_chip(device);
  if (soc.path.empty()) {
    LOG_Line(Log_ERROR, "gpio_chip_read: no GPIO chip device of the SoC in /dev");
    return false;
  }
  // lines starts empty and grows by one record per offset, so after a failed read the chip keeps
  // the lines read so far.
  chip = {soc.path, soc.name, soc.label, {}};
  chip.lines.reserve(soc.lines);
  for (uint32_t offset = 0; offset < soc.lines; ++offset) {
    // The kernel refuses a request whose padding is not zero.
    gpio_v2_line_info info{};
    info.offset = offset;
    if (os::ioctl(device.get(), GPIO_V2_GET_LINEINFO_IOCTL, &info) != 0) {
      LOG_Line(Log_ERROR, "gpio_chip_read: cannot read line " + std::to_string(offset) + " of " +
                              soc.path + ": " + std::strerror(errno));
      return false;
    }
    chip.lines.push_back(line_of(info));
  }
  return true;
}

}  // namespace pinwork
