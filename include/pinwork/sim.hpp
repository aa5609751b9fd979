#pragma once

// The simulated board: a virtual Raspberry Pi behind the library's operating-system
// seam, chosen at start with PINWORK_SIM=<board> or switched at run time from here.

#include <cstdint>
#include <map>
#include <pinwork/export.hpp>
#include <string>
#include <vector>

namespace pinwork::sim {

/// A GPIO chip the kernel registers besides the header's, with its label and line count.
struct GpioChipFiles {
  std::string label;
  uint32_t lines = 0;
};

/// What a simulated board's kernel files say. An empty cpufreq value means the file is missing.
struct BoardFiles {
  std::string cpuinfo;
  bool cpuinfo_readable = true;
  std::string min_freq;
  std::string cur_freq;
  std::string max_freq;
  /// Files below /proc/device-tree/ by their path there ("model", "soc/ranges"), byte for byte.
  std::map<std::string, std::string> device_tree;
  /// The physical page the peripherals start at; 0 takes it from the Hardware line
  /// (0x3F000 for BCM2709, else 0x20000), as the 2015 kernels named the chips.
  uint32_t peripheral_page = 0;
  /// A BCM2711: pulls through GPIO_PUP_PDN_CNTRL_REG0..3 instead of the GPPUD sequence.
  bool bcm2711 = false;
  /// The gpiochip of the header's pins in the sysfs GPIO tree: its first number and its label.
  int32_t gpiochip_base = 0;
  std::string gpiochip_label = "pinctrl-bcm2835";
  /// The firmware's 8-line GPIO expander chip at this first number (negative: none).
  int32_t expander_base = -1;
  /// The header's GPIOs are in an RP1 I/O chip (the Pi 5 family): /dev/gpiomem0 maps its
  /// IO_BANK0, SYS_RIO0 and PADS_BANK0 (0x30000 bytes), /dev/mem those at physical page
  /// 0x1f000d0 and PWM0 at 0x1f00098; no BCM283x GPIO, PWM or clock pages, no /dev/gpiomem.
  bool rp1 = false;
  /// The device tree enables the RP1's PWM0 and its kernel driver is bound (which starts its
  /// clock): /sys/bus/platform/drivers/pwm-rp1/1f00098000.pwm exists.
  bool rp1_pwm0_enabled = false;
  /// Chips the kernel registers before the header's (the character devices' numbers).
  std::vector<GpioChipFiles> earlier_gpiochips;
};

/// True while a simulated board stands in for the hardware.
PINWORK_API bool active();
/// Names accepted by PINWORK_SIM and restart(): pi2b, pi1b, pi1b-rev1, pi1bplus, cm1, pizero,
/// bcm2835 (no Raspberry Pi revision or model), and today's pi3b, pi3bplus, pi4b, zero2w,
/// pi2b-current, and the RP1 boards pi5 (current kernel: gpiochip0 is pinctrl-rp1, sysfs
/// base 571), pi5-early (a 6.1 kernel: the SoC's four chips come first, pinctrl-rp1 is
/// gpiochip4, sysfs base 399), cm5 and pi500.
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
/// Makes every open of a board path fail with the errno value error, as a node whose
/// driver refuses the opener (EACCES, EBUSY, ENXIO...); 0 lets it open again.
PINWORK_API void set_open_error(const std::string& path, int error);

/// The register areas behind /dev/mem: the BCM283x GPIO, PWM and clock pages, and on RP1
/// boards the 0x30000 bytes from IO_BANK0 on (word index from IO_BANK0) and PWM0's page.
enum class Area { gpio, pwm, clock, rp1, rp1_pwm };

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
/// Joins two GPIOs with a wire, as a jumper between two header pins: wires join pins into
/// nets, and every pin of a net reads the net's level (GPLEV, edges, edge detection and
/// sysfs interrupts follow). Outputs drive the net; without an output, pins driven with
/// set_input do; without either, the pulls decide: high when more pins pull up than down,
/// else low (a tie leaves the net at half the supply, which reads low). Drivers at
/// different levels fight: the net reads low meanwhile, the fight is logged once as it
/// starts and wire_conflicts() lists the drivers. A wire that is already there stays one
/// wire. False for a GPIO above 53, a GPIO joined to itself, or without a board. A
/// restart brings a fresh board without wires.
PINWORK_API bool connect(unsigned gpio_a, unsigned gpio_b);
/// Takes a wire away again (both ends go back to their own drive and pulls, unless other
/// wires still join them).
PINWORK_API void disconnect(unsigned gpio_a, unsigned gpio_b);
/// The GPIOs that drive a net at different levels now, ascending (outputs, or on a net
/// without outputs the pins driven with set_input); empty without a fight.
PINWORK_API std::vector<unsigned> wire_conflicts();
/// The level at a GPIO's pin (false without a board).
PINWORK_API bool pin_level(unsigned gpio);
/// The function-select code of a GPIO: 0 input, 1 output, 4 ALT0 ... 2 ALT5. On RP1:
/// FUNCSEL 5 (SYS_RIO) reads 0 or 1 by the RIO output enable; a0 ... a4 read 4, 5, 6, 7,
/// 3 (as ALT0 ... ALT4); a6, a7, a8 read 8, 9, 10; 0x1f (no function) and other values 11.
PINWORK_API uint32_t pin_function(unsigned gpio);
/// The pull resistor the GPPUD/GPPUDCLK sequence (on BCM2711 the pull registers, on RP1
/// the pad's PDE and PUE, PDE first) set: 0 none, 1 down, 2 up.
PINWORK_API uint32_t pin_pull(unsigned gpio);
/// How often the library has read the level word (GPLEV0 or GPLEV1, on RP1 the bank's
/// SYNC_IN) holding a GPIO, as a device sampling the pin does; 0 without a board, and
/// again after a restart.
PINWORK_API uint64_t level_reads(unsigned gpio);
/// An RP1 GPIO's registers as the library would read them.
struct Rp1Words {
  uint32_t ctrl = 0;
  uint32_t status = 0;
  uint32_t pad = 0;
  bool out = false;      // its bit of the bank's RIO OUT
  bool oe = false;       // of RIO OE
  bool sync_in = false;  // of RIO SYNC_IN
};
/// The registers of an RP1 GPIO (all 0 without an RP1 board).
PINWORK_API Rp1Words rp1_words(unsigned gpio);
/// A word of a register page as the library would read it (0 without a board).
PINWORK_API uint32_t register_word(Area area, uint32_t index);
/// Address of a word of a register page (nullptr without a board), for benchmarks that
/// store into the page as the library does.
PINWORK_API volatile uint32_t* register_address(Area area, uint32_t index);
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
/// Makes opening /dev/mem fail with EACCES, as for a user who is not root, while
/// /dev/gpiomem (GPIO page only, at offset 0) still opens; stays on across restarts.
PINWORK_API void refuse_dev_mem(bool refuse);
/// Makes every later write of the PWM clock's control word leave its busy bit set, as a
/// clock that never settles (or lets the bit follow the enable bit again); stays on
/// across restarts.
PINWORK_API void stick_pwm_clock_busy(bool stuck);

// I2C buses /dev/i2c-0 and /dev/i2c-1. Every board starts with a register-file device
// (a clock chip's 256 registers, auto-incrementing pointer) at 0x68 on both buses.

/// Puts a register-file device at address on bus 0 or 1 (all registers 0).
PINWORK_API void i2c_attach_register_file(int bus, uint16_t address);
/// Removes the device at address: transfers to it fail as unanswered.
PINWORK_API void i2c_detach(int bus, uint16_t address);
/// The bytes of every write the device at address received, oldest first.
PINWORK_API std::vector<std::string> i2c_frames(int bus, uint16_t address);
/// Sets registers of a register-file device from first on.
PINWORK_API void i2c_set_registers(int bus, uint16_t address, uint8_t first,
                                   const std::string& bytes);
/// count registers of a register-file device from first on.
PINWORK_API std::string i2c_registers(int bus, uint16_t address, uint8_t first, size_t count);
/// At most limit bytes of each read or write reach the device (a short transfer); -1 lifts it.
PINWORK_API void i2c_set_transfer_limit(int bus, uint16_t address, int limit);

// SPI buses /dev/spidev0.0 and /dev/spidev0.1 (chip selects 0 and 1). A chip select
// without a device model answers with the bytes it was sent.

/// One transfer of a message as the chip saw it.
struct SpiTransferRecord {
  std::string sent;
  std::string received;
  uint32_t speed_hz = 0;
  uint16_t delay_usecs = 0;
  uint8_t bits_per_word = 0;
};
using SpiMessage = std::vector<SpiTransferRecord>;

/// What a chip select was set to and every message it ran, oldest first.
struct SpiBusState {
  uint8_t mode = 0;
  uint32_t max_speed_hz = 500000;
  uint32_t mode_requests = 0;
  uint32_t speed_requests = 0;
  std::vector<SpiMessage> messages;
};

/// The state of a chip select (an empty state when the board has none).
PINWORK_API SpiBusState spi_state(int chip_select);
/// Forgets the recorded messages and request counts of a chip select.
PINWORK_API void spi_clear(int chip_select);
/// Bytes the loopback chip sends back instead of the echo, one per clocked byte.
PINWORK_API void spi_queue_reply(int chip_select, const std::string& bytes);

// The real-time clock /dev/rtc0 (also /dev/rtc): holds the time last set, it does not tick.

/// The clock's fields in kernel terms: tm_year counts from 1900, tm_mon from 0.
struct RtcFields {
  int tm_sec = 0;
  int tm_min = 0;
  int tm_hour = 0;
  int tm_mday = 1;
  int tm_mon = 0;
  int tm_year = 70;
};
/// Sets the clock.
PINWORK_API void rtc_set(const RtcFields& fields);
/// Reads the clock.
PINWORK_API RtcFields rtc_get();

// usbfs: /dev/bus/usb/001/001 (root hub), 001/002 (hub) and 001/005 (a serial adapter
// whose device node is /dev/ttyUSB0). udevadm info --name=... --attribute-walk answers
// for the device nodes the board knows.

/// How often a usbfs node was reset.
PINWORK_API int usb_reset_count(const std::string& usbfs_path);
/// Adds a usbfs node.
PINWORK_API void usb_add_node(const std::string& usbfs_path);
/// What udevadm prints for a device name; an empty text makes it an unknown device.
PINWORK_API void udevadm_set_walk(const std::string& device_name, const std::string& text);
/// Moves the SoC's gpiochip in the sysfs GPIO tree to another first number (0 as on older
/// kernels; current kernels use 512 or a dynamic base). Exported pins are dropped.
PINWORK_API void set_sysfs_gpio_base(int32_t base);
/// The first number of the SoC's gpiochip in the sysfs GPIO tree (0 without a board).
PINWORK_API int32_t sysfs_gpio_base();
/// Every write into the sysfs GPIO tree since the board started or the last clear, in
/// order, as the path, a blank and the data written (the latest 65536 at most).
PINWORK_API std::vector<std::string> sysfs_gpio_writes();
/// Forgets the recorded sysfs GPIO writes.
PINWORK_API void clear_sysfs_gpio_writes();

// Devices. A quadrature rotary encoder on two input pins with an optional push switch
// to ground; the digital I/O board's port expander or the radio chip on chip select 0.

/// An encoder's wiring: the GPIOs of its A and B signals and of its switch (negative: none).
struct EncoderPins {
  unsigned a;
  unsigned b;
  int sw = -1;
};
/// Drives A and B to quadrature state 0..3, that is (A, B) = (0,0), (1,0), (1,1), (0,1).
PINWORK_API void encoder_set_state(const EncoderPins& pins, int state);
/// Turns by steps states (positive: A leads B), each held step_us microseconds; with
/// until_read, each is also held until the library has read the pins' level word twice
/// since the change, so that an encoder sampling them has seen it.
PINWORK_API void encoder_turn(const EncoderPins& pins, int steps, int64_t step_us,
                              bool until_read = false);
/// Holds the switch down (pin low) for ms milliseconds, then lets it go; with until_read,
/// returns once the library has read the released switch twice.
PINWORK_API void encoder_press(const EncoderPins& pins, int64_t ms, bool until_read = false);

/// Puts the digital I/O boards 0 .. boards-1 on chip select 0 (power-on registers).
PINWORK_API void piface_attach(unsigned boards = 1);
/// Inputs of a board held active (pulled low), bit n for input n + 1.
PINWORK_API void piface_set_inputs(unsigned board, uint8_t active_mask);
/// A register of a board as the chip holds it (GPIOA/GPIOB read as their pins).
PINWORK_API uint8_t piface_register(unsigned board, uint8_t address);
/// Puts the radio chip with this device version byte on chip select 0.
PINWORK_API void rfm22b_attach(uint8_t version = 0x06);

}  // namespace pinwork::sim
