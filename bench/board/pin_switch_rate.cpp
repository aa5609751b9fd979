// Pin switches per second on a board itself (as root, without PINWORK_SIM): volatile
// stores to GPSET0/GPCLR0 through a mapping of its own, GPIO_Switch, gpio_write_pin and
// the sysfs value file, each with its ratio to the raw stores. scripts/pi/check-pi runs
// it on the emulated Pi 2; docs/performance.md has the figures.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

using namespace pinwork;

namespace {

constexpr int32_t kGpio = 20;
constexpr uint32_t kMask = 1u << kGpio;
constexpr uint32_t kGpset0 = 7, kGpclr0 = 10;
constexpr off_t kGpioBlock = 0x3F200000;
constexpr double kSecondsPerWay = 1.0;

// Switches per second of switch_pin(on), run in batches until the time is up.
double switches_per_second(const std::function<void(bool)>& switch_pin) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(kSecondsPerWay);
  uint64_t switches = 0;
  bool on = false;
  while (Clock::now() < end) {
    for (int n = 0; n < 1000; ++n) switch_pin(on = !on);
    switches += 1000;
  }
  return switches / std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* way, double rate, double raw) {
  std::printf("%-32s %12.0f switches/s  %6.2fx the raw stores' time\n", way, rate, raw / rate);
}

// The sysfs number of the pin: the SoC chip's base plus the GPIO number.
std::string sysfs_pin() {
  for (int base = 0; base < 4096; ++base) {
    char label[64] = {};
    const std::string chip = "/sys/class/gpio/gpiochip" + std::to_string(base);
    const int fd = open((chip + "/label").c_str(), O_RDONLY);
    if (fd < 0) continue;
    const ssize_t n = read(fd, label, sizeof label - 1);
    close(fd);
    if (n > 0 && std::string(label).starts_with("pinctrl-bcm2835")) return std::to_string(base + kGpio);
  }
  return "";
}

bool write_text(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

}  // namespace

int main() {
  if (sim::active() || !board_has_mmap()) {
    std::fprintf(stderr, "pin_switch_rate: needs the board itself, as root, without PINWORK_SIM\n");
    return 1;
  }
  const int mem = open("/dev/mem", O_RDWR | O_SYNC);
  void* map = mem < 0 ? MAP_FAILED : mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, mem, kGpioBlock);
  if (map == MAP_FAILED) {
    std::perror("pin_switch_rate: mapping the GPIO block");
    return 1;
  }
  volatile uint32_t* gpio = static_cast<volatile uint32_t*>(map);
  gpio_set_OUTPUT(kGpio);

  const double raw = switches_per_second([gpio](bool on) { gpio[on ? kGpset0 : kGpclr0] = kMask; });
  GPIO_struct_t pin;
  GPIO_SetStruct(pin, OUTPUT, 1, kGpio, "bench", 0);
  GPIO_Setup(pin);
  const double descriptor = switches_per_second([&pin](bool on) { GPIO_Switch(pin, on); });
  const double write_pin = switches_per_second([](bool on) { gpio_write_pin(kGpio, on); });

  const std::string number = sysfs_pin();
  const std::string dir = "/sys/class/gpio/gpio" + number;
  double sysfs = 0;
  if (!number.empty() && write_text("/sys/class/gpio/export", number) &&
      write_text(dir + "/direction", "out")) {
    const int value = open((dir + "/value").c_str(), O_WRONLY);
    sysfs = switches_per_second([value](bool on) {
      if (pwrite(value, on ? "1" : "0", 1, 0) != 1) std::perror("pin_switch_rate: value");
    });
    close(value);
    write_text("/sys/class/gpio/unexport", number);
  }

  report("volatile stores GPSET0/GPCLR0", raw, raw);
  report("GPIO_Switch", descriptor, raw);
  report("gpio_write_pin", write_pin, raw);
  if (sysfs > 0)
    report("sysfs value file", sysfs, raw);
  else
    std::printf("sysfs value file: the pin could not be exported\n");
  gpio_set_INPUT(kGpio);
  munmap(map, 4096);
  close(mem);
  return sysfs > 0 ? 0 : 1;
}
