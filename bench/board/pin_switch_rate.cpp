// Pin switches per second on a board itself (as root, without PINWORK_SIM): volatile
// stores to GPSET0/GPCLR0 through a mapping of its own, GPIO_Switch, gpio_write_pin,
// OutputPin::set, the sysfs value file and a line of the GPIO character device, each with its ratio
// to the raw stores. scripts/pi/check-pi runs it on each emulated board; docs/performance.md has
// the figures.
#include <dirent.h>
#include <fcntl.h>
#include <linux/gpio.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>
#include <vector>

using namespace pinwork;

namespace {

constexpr int32_t kGpio = 20;
// The character device's line: the sysfs export holds GPIO 20 the whole time.
constexpr uint32_t kLine = 21;
constexpr uint32_t kMask = 1u << kGpio;
constexpr uint32_t kGpset0 = 7, kGpclr0 = 10;
constexpr off_t kGpioBlockOffset = 0x200000;
// The ways take turns in short rounds and each reports its median round, so a change
// in the machine's load (an emulator on a shared host) touches them alike.
constexpr int kRounds = 7;
constexpr double kSecondsPerRound = 0.2;

struct Way {
  const char* name;
  std::function<double()> round;  // switches per second of one round
  std::vector<double> rates;
};

// Switches per second of one round, run in batches until its time is up.
template <class Switch>
double switches_per_second(Switch switch_pin) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(kSecondsPerRound);
  uint64_t switches = 0;
  bool on = false;
  while (Clock::now() < end) {
    for (int n = 0; n < 1000; ++n) switch_pin(on = !on);
    switches += 1000;
  }
  return switches / std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.data(), values.data() + values.size());
  return values[values.size() / 2];
}

void report(const char* way, double rate, double raw) {
  std::printf("%-32s %12.0f switches/s  %6.2fx the raw stores' time\n", way, rate, raw / rate);
}

// The SoC's pin controller: one label on the BCM2835 to 2837, another on the BCM2711.
bool soc_label(const std::string& label) {
  return label.starts_with("pinctrl-bcm2835") || label.starts_with("pinctrl-bcm2711");
}

// The sysfs number of the pin: the base of the SoC's gpiochip plus the GPIO number.
std::string sysfs_pin() {
  std::string number;
  DIR* dir = opendir("/sys/class/gpio");
  for (const dirent* entry; dir != nullptr && (entry = readdir(dir)) != nullptr;) {
    const std::string name = entry->d_name;
    if (!name.starts_with("gpiochip")) continue;
    char label[64] = {};
    const int fd = open(("/sys/class/gpio/" + name + "/label").c_str(), O_RDONLY);
    const bool ours = fd >= 0 && read(fd, label, sizeof label - 1) > 0 && soc_label(label);
    if (fd >= 0) close(fd);
    if (ours) number = std::to_string(std::stoi(name.substr(8)) + kGpio);
  }
  if (dir != nullptr) closedir(dir);
  return number;
}

// A request for the line as an output on the SoC's character device, -1 when none is had.
int chardev_line() {
  DIR* dir = opendir("/dev");
  int line = -1;
  for (const dirent* entry; line < 0 && dir != nullptr && (entry = readdir(dir)) != nullptr;) {
    const std::string name = entry->d_name;
    if (!name.starts_with("gpiochip")) continue;
    const int chip = open(("/dev/" + name).c_str(), O_RDWR | O_CLOEXEC);
    gpiochip_info info{};
    if (chip >= 0 && ioctl(chip, GPIO_GET_CHIPINFO_IOCTL, &info) == 0 && soc_label(info.label)) {
      gpio_v2_line_request request{};
      request.offsets[0] = kLine;
      request.num_lines = 1;
      request.config.flags = GPIO_V2_LINE_FLAG_OUTPUT;
      std::snprintf(request.consumer, sizeof request.consumer, "pin_switch_rate");
      if (ioctl(chip, GPIO_V2_GET_LINE_IOCTL, &request) == 0) line = request.fd;
    }
    if (chip >= 0) close(chip);
  }
  if (dir != nullptr) closedir(dir);
  return line;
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
  const off_t block = off_t{peripheral_base_page()} * 4096 + kGpioBlockOffset;
  const int mem = open("/dev/mem", O_RDWR | O_SYNC);
  void* map =
      mem < 0 ? MAP_FAILED : mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, mem, block);
  if (map == MAP_FAILED) {
    std::perror("pin_switch_rate: mapping the GPIO block");
    return 1;
  }
  volatile uint32_t* gpio = static_cast<volatile uint32_t*>(map);
  gpio_set_OUTPUT(kGpio);

  GPIO_struct_t pin;
  GPIO_SetStruct(pin, OUTPUT, 1, kGpio, "bench", 0);
  GPIO_Setup(pin);
  Result<OutputPin> output = OutputPin::open(kGpio);
  if (!output) {
    std::fprintf(stderr, "pin_switch_rate: %s\n", output.error().c_str());
    return 1;
  }
  const OutputPin& object = *output;
  std::vector<Way> ways{
      {"volatile stores GPSET0/GPCLR0",
       [gpio] {
         return switches_per_second([gpio](bool on) { gpio[on ? kGpset0 : kGpclr0] = kMask; });
       },
       {}},
      {"GPIO_Switch",
       [&pin] { return switches_per_second([&pin](bool on) { GPIO_Switch(pin, on); }); },
       {}},
      {"gpio_write_pin",
       [] { return switches_per_second([](bool on) { gpio_write_pin(kGpio, on); }); },
       {}},
      {"OutputPin::set",
       [&object] { return switches_per_second([&object](bool on) { object.set(on); }); },
       {}},
  };

  const std::string number = sysfs_pin();
  const std::string dir = "/sys/class/gpio/gpio" + number;
  int value = -1;
  if (!number.empty() && write_text("/sys/class/gpio/export", number) &&
      write_text(dir + "/direction", "out"))
    value = open((dir + "/value").c_str(), O_WRONLY);
  if (value >= 0)
    ways.push_back({"sysfs value file",
                    [value] {
                      return switches_per_second([value](bool on) {
                        if (pwrite(value, on ? "1" : "0", 1, 0) != 1)
                          std::perror("pin_switch_rate: value");
                      });
                    },
                    {}});
  else
    std::printf("sysfs value file: the pin could not be exported\n");

  const int line = chardev_line();
  if (line >= 0)
    ways.push_back({"character device SET_VALUES",
                    [line] {
                      return switches_per_second([line](bool on) {
                        gpio_v2_line_values values{on ? 1u : 0u, 1};
                        if (ioctl(line, GPIO_V2_LINE_SET_VALUES_IOCTL, &values) != 0)
                          std::perror("pin_switch_rate: line values");
                      });
                    },
                    {}});
  else
    std::printf("character device: the line could not be requested\n");

  for (int round = 0; round < kRounds; ++round)
    for (Way& way : ways) way.rates.push_back(way.round());
  const double raw = median(ways[0].rates);
  for (const Way& way : ways) report(way.name, median(way.rates), raw);

  if (value >= 0) {
    close(value);
    write_text("/sys/class/gpio/unexport", number);
  }
  if (line >= 0) close(line);
  gpio_set_INPUT(kGpio);
  gpio_set_INPUT(static_cast<int32_t>(kLine));
  munmap(map, 4096);
  close(mem);
  return value >= 0 && line >= 0 ? 0 : 1;
}
