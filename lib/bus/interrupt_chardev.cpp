/*
 * Requests one pin of the SoC's GPIO chip as a v2 line with edge detection. It returns the line
 * request's descriptor, from which the interrupt service reads events.
 */
#include "bus/interrupt_chardev.hpp"

#include <cerrno>
#include <cstring>

#include "base/os.hpp"
#include "bus/gpio_chip_device.hpp"

namespace pinwork::bus {

namespace {

constexpr const char kConsumer[] = "pinwork";

}  // namespace

uint64_t edge_line_flags(const int_options_t& options) {
  uint64_t flags = GPIO_V2_LINE_FLAG_INPUT;
  // Edges are chosen by exclusion: any edge value but falling sets rising, and any but rising sets
  // falling, so INT_EDGE_BOTH sets both.
  if (options.edge != INT_EDGE_FALLING) flags |= GPIO_V2_LINE_FLAG_EDGE_RISING;
  if (options.edge != INT_EDGE_RISING) flags |= GPIO_V2_LINE_FLAG_EDGE_FALLING;
  switch (options.bias) {
    case INT_BIAS_DISABLED: flags |= GPIO_V2_LINE_FLAG_BIAS_DISABLED; break;
    case INT_BIAS_PULL_UP: flags |= GPIO_V2_LINE_FLAG_BIAS_PULL_UP; break;
    case INT_BIAS_PULL_DOWN: flags |= GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN; break;
    // Any other bias value adds no bias flag.
    default: break;
  }
  return flags;
}

int request_edge_line(int32_t gpio, const int_options_t& options) {
  os::UniqueFd chip;
  const SocChip soc = find_soc_chip(chip);
  if (!chip) return -ENOENT;
  if (gpio < 0 || static_cast<uint32_t>(gpio) >= soc.lines) return -EINVAL;
  gpio_v2_line_request request{};
  request.offsets[0] = static_cast<uint32_t>(gpio);
  request.num_lines = 1;
  // sizeof includes the terminating zero, so the name is copied whole.
  std::memcpy(request.consumer, kConsumer, sizeof kConsumer);
  request.config.flags = edge_line_flags(options);
  if (options.debounce_us > 0) {
    gpio_v2_line_config_attribute& debounce = request.config.attrs[0];
    debounce.attr.id = GPIO_V2_LINE_ATTR_ID_DEBOUNCE;
    debounce.attr.debounce_period_us = options.debounce_us;
    // Mask bit 0 applies the attribute to the request's first and only line.
    debounce.mask = 1;
    request.config.num_attrs = 1;
  }
  if (os::ioctl(chip.get(), GPIO_V2_GET_LINE_IOCTL, &request) != 0) return -errno;
  return request.fd;
}

}  // namespace pinwork::bus
