/*
 * Maps RP1's GPIO window and its PWM0 page into this process. The window comes from /dev/gpiomem0
 * when it opens and from /dev/mem otherwise, and only /dev/mem can give PWM0; the results land in
 * g_gpio_map and g_pwm_map.
 */
#include "gpio/rp1_mapping.hpp"

#include <fcntl.h>
#include <sys/mman.h>

#include <cerrno>
#include <pinwork/pinwork.hpp>

#include "base/os.hpp"
#include "base/unique_fd.hpp"
#include "gpio/areas.hpp"
#include "gpio/rp1_registers.hpp"
#include "gpio/rp1_window.hpp"

namespace pinwork::gpio {

namespace {

constexpr uint32_t kWindowPages = rp1::kWindowBytes / 4096;
constexpr int kDeviceFlags = O_RDWR | O_SYNC | O_CLOEXEC;

volatile uint32_t* mapped(void* words) {
  return words == MAP_FAILED ? nullptr : static_cast<volatile uint32_t*>(words);
}

}  // namespace

int32_t map_rp1_areas(int32_t& kept_fd, int& mapping_errno) {
  const uint64_t window = rp1::window_address();
  rp1::remember_window(window);
  // mmap offsets on /dev/mem count whole pages, so the CPU addresses become page numbers.
  const auto io_page = static_cast<uint32_t>(rp1::address_of(rp1::kIoBank0Offset) / 4096);
  const auto pwm_page = static_cast<uint32_t>(rp1::address_of(rp1::kPwm0Offset) / 4096);

  os::UniqueFd gpiomem(os::open("/dev/gpiomem0", kDeviceFlags, 0));
  volatile uint32_t* gpio_words =
      gpiomem ? mapped(os::map_pages(gpiomem.get(), 0, kWindowPages)) : nullptr;
  os::UniqueFd mem(os::open("/dev/mem", kDeviceFlags, 0666));
  if (!mem) {
    // Without /dev/mem, PWM0 stays unmapped and only the gpiomem window is kept.
    if (!gpio_words) return -1;
    g_gpio_map.store(gpio_words);
    kept_fd = gpiomem.release();
    LOG_Line(Log_WARNING,
             "rpi_mmap_init, /dev/mem not accessible: GPIO mapped from /dev/gpiomem0, PWM "
             "registers need root");
    return 0;
  }
  if (!gpio_words) gpio_words = mapped(os::map_pages(mem.get(), io_page, kWindowPages));
  // mapping_errno keeps the errno of the first failure; the PWM check below does not overwrite it.
  if (!gpio_words) mapping_errno = errno;
  volatile uint32_t* pwm_words = mapped(os::map_page(mem.get(), pwm_page));
  if (!pwm_words && !mapping_errno) mapping_errno = errno;
  if (!gpio_words || !pwm_words) return -2;
  g_gpio_map.store(gpio_words);
  g_pwm_map.store(pwm_words);
  // A mapping outlives its descriptor, so gpiomem can close here while its window stays in use.
  kept_fd = mem.release();
  return 0;
}

}  // namespace pinwork::gpio
