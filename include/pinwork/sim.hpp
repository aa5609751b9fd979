#pragma once

// The simulated board: a virtual Raspberry Pi behind the library's operating-system
// seam, chosen at start with PINWORK_SIM=<board> or switched at run time from here.

#include <cstdint>
#include <string>
#include <vector>

#include <pinwork/export.hpp>

namespace pinwork::sim {

/// What a simulated board's kernel files say. An empty cpufreq value means the file is missing.
struct BoardFiles {
  std::string cpuinfo;
  bool cpuinfo_readable = true;
  std::string min_freq;
  std::string cur_freq;
  std::string max_freq;
};

/// True while a simulated board stands in for the hardware.
PINWORK_API bool active();
/// Names accepted by PINWORK_SIM and restart(): pi2b, pi1b, pi1b-rev1, pi1bplus, cm1, pizero, bcm2835.
PINWORK_API std::vector<std::string> board_names();
/// The files of a named board, or of "custom:HARDWARE:REVISION"; false for an unknown name.
PINWORK_API bool board_files(const std::string& name, BoardFiles& files);
/// Runs the library exit, switches to the named board and runs the start again.
/// An unknown name logs an error and leaves the library as on an unsupported machine.
PINWORK_API bool restart(const std::string& name);
/// The same with board files given directly (garbled or partial cpuinfo, missing files).
PINWORK_API void restart(const BoardFiles& files);
/// Runs the exit and starts again on this machine's real operating system.
PINWORK_API void restart_host();
/// Makes a board path (device node or kernel file) missing, or present again.
PINWORK_API void set_missing(const std::string& path, bool missing);

/// The three register pages behind /dev/mem.
enum class Area { gpio, pwm, clock };

/// One level change of a pin, as the GPIO block's edge recorder keeps it.
struct Edge {
  unsigned gpio;
  bool level;
  int64_t time_ns;  // CLOCK_MONOTONIC
};

/// Drives a GPIO from outside, as a switch or a device would; an output pin ignores it.
PINWORK_API void set_input(unsigned gpio, bool level);
/// Stops driving a GPIO from outside: its pull resistor decides its level again.
PINWORK_API void release_input(unsigned gpio);
/// The level of a GPIO (false without a board).
PINWORK_API bool pin_level(unsigned gpio);
/// The function-select code of a GPIO: 0 input, 1 output, 4 ALT0 ... 2 ALT5.
PINWORK_API uint32_t pin_function(unsigned gpio);
/// The pull resistor the GPPUD/GPPUDCLK sequence latched: 0 none, 1 down, 2 up.
PINWORK_API uint32_t pin_pull(unsigned gpio);
/// A word of a register page as the library would read it (0 without a board).
PINWORK_API uint32_t register_word(Area area, uint32_t index);
/// The physical page number the area sits at on the current board (0 without a board).
PINWORK_API uint32_t register_page(Area area);
/// Every recorded level change, oldest first (the latest million at most).
PINWORK_API std::vector<Edge> edges();
/// The recorded level changes of one GPIO, oldest first.
PINWORK_API std::vector<Edge> edges(unsigned gpio);
/// Forgets the recorded level changes.
PINWORK_API void clear_edges();
/// Makes mapping an area fail (or work again); stays on across restarts.
PINWORK_API void fail_mapping(Area area, bool fail);
/// Makes /dev/mem missing (or present again); stays on across restarts.
PINWORK_API void fail_dev_mem(bool fail);

/// Moves the SoC's gpiochip in the sysfs GPIO tree to another first number (0 as on older
/// kernels; current kernels use 512 or a dynamic base). Exported pins are dropped.
PINWORK_API void set_sysfs_gpio_base(int32_t base);
/// Every write into the sysfs GPIO tree since the board started or the last clear, in
/// order, as the path, a blank and the data written.
PINWORK_API std::vector<std::string> sysfs_gpio_writes();
PINWORK_API void clear_sysfs_gpio_writes();

}  // namespace pinwork::sim
