#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <pinwork/types.hpp>

namespace pinwork {

/// Reads the board identity from /proc/cpuinfo, the device tree and the cpufreq files
/// (done once at start).
PINWORK_API void Get_CPU_INFO_Init();
/// Answers the board questions by selector (3: peripheral base page, 5: ARM build, 7: supported).
PINWORK_API int32_t board_query(int32_t selector);
/// True when the library is built for an ARM processor (or a simulated board is active).
PINWORK_API bool target_is_arm();
/// True on an ARM build whose Hardware line names BCM2708 or BCM2709, or whose revision code
/// or device tree names a BCM2835, BCM2836, BCM2837 or BCM2711 board (never a BCM2712 one).
PINWORK_API bool board_supported();
/// Always true: the board offers memory-mapped peripherals (selector 4).
PINWORK_API bool board_has_mmap();
/// Always true: the board offers sysfs GPIO (selector 6).
PINWORK_API bool board_has_sysfs_gpio();
/// Always true: the board runs library threads (selector 8).
PINWORK_API bool board_has_threads();
/// Peripheral base in 4096-byte pages: from the device tree's soc ranges, else the
/// processor's own (0x20000, 0x3F000, 0xFE000), else 0x3F000 on BCM2709 and 0x20000 otherwise.
PINWORK_API int32_t peripheral_base_page();

/// The Serial line of /proc/cpuinfo.
PINWORK_API std::string rpi_snr();
/// The Hardware line (SoC name).
PINWORK_API std::string rpi_hw();
/// The Processor line.
PINWORK_API std::string rpi_proc();
/// The BogoMIPS line.
PINWORK_API std::string rpi_mips();
/// The Features line.
PINWORK_API std::string rpi_features();
/// The revision text, composed as "row;code;pins" when the code is known.
PINWORK_API std::string rpi_rev();
/// "min;cur;max;Hz" from the cpufreq files.
PINWORK_API std::string rpi_freq();
/// Board revision number 1 to 3 (0 unknown).
PINWORK_API uint8_t rpi_revnum();
/// Connector layout revision 1 or 2 (0 unknown).
PINWORK_API uint8_t rpi_hdrrev();
/// Connector pins: 26, 40, or 0 on a module without connector.
PINWORK_API uint8_t rpi_hdrpins();
/// GPIO of the board's status LED; -1 where it sits behind the firmware's GPIO expander.
PINWORK_API int32_t rpi_status_led();
/// The board's model ("Raspberry Pi 4 Model B"), empty when nothing named it.
PINWORK_API std::string rpi_model();
/// The processor ("BCM2711"), empty when nothing named it.
PINWORK_API std::string rpi_soc();
/// The memory the revision code gives in MB, 0 when unknown.
PINWORK_API uint32_t rpi_memory_mb();
/// Physical I2C bus of a logical bus number.
PINWORK_API uint8_t rpi_i2c_bus(uint8_t bus);
/// Prints the six board information lines to standard output.
PINWORK_API void rpi_show_info();

}  // namespace pinwork
