/*
 * Registers the logging side of the module (the level enum and the calls that write, format and
 * change the threshold) and the board-identity queries. bind_log_board runs bind_log and then
 * bind_board. Every entry binds a function pointer directly; only the names, argument names, the
 * enum and the docstrings are added here.
 */
#include <pybind11/stl.h>

#include "bindings.hpp"

namespace pinwork::python {
namespace {

void bind_log(py::module_& m) {
  // The mixed LOG_ and Log_ prefixes are the C names as they stand. export_values puts them at
  // module level, where set_thread_output uses LOG_DEBUG as its default.
  py::enum_<t_ErrorLevel>(m, "t_ErrorLevel", "Log levels, lowest first.")
      .value("LOG_All", LOG_All)
      .value("LOG_DEBUG", LOG_DEBUG)
      .value("LOG_INFO", LOG_INFO)
      .value("Log_NOTICE", Log_NOTICE)
      .value("Log_WARNING", Log_WARNING)
      .value("Log_ERROR", Log_ERROR)
      .value("Log_URGENT", Log_URGENT)
      .value("LOG_NONE", LOG_NONE)
      .export_values();
  m.def("LOG_Line", &LOG_Line, py::arg("level"), py::arg("text"),
        "Writes prefix, text and a line end to standard error when level reaches the threshold.");
  m.def("LOG_Write", &LOG_Write, py::arg("level"), py::arg("text"),
        "Like LOG_Line without the line end.");
  // LOG_Lines' lines parameter arrives as the whole sequence in one call, so every line gets its
  // own prefix.
  m.def("LOG_Lines", &LOG_Lines, py::arg("level"), py::arg("lines"),
        "Writes every line with its own prefix, then flushes.");
  m.def("LOG_Prefix", &LOG_Prefix, py::arg("level"),
        "\"YYYY-MM-DD hh:mm:ss TAG \" for the current local time.");
  m.def("LOG_LevelTag", &LOG_LevelTag, py::arg("level"), "The three-character tag of a level.");
  m.def("LOG_GetLevel", &LOG_GetLevel, "The current threshold.");
  m.def("LOG_SaveLevel", &LOG_SaveLevel, "Copies the threshold into the saved slot.");
  // RestoreLevel swaps, so SetLevel(x) followed by RestoreLevel returns to the old threshold, and
  // a second RestoreLevel brings back x.
  m.def("LOG_SetLevel", &LOG_SetLevel, py::arg("level"),
        "Saves the threshold, then sets it to level.");
  m.def("LOG_RestoreLevel", &LOG_RestoreLevel, "Swaps the threshold with the saved one.");
}

void bind_board(py::module_& m) {
  m.def("Get_CPU_INFO_Init", &Get_CPU_INFO_Init, "Reads the board identity (done once at start).");
  // A selector outside the listed numbers is handed to board_query unchanged; this binding adds no
  // check.
  m.def("board_query", &board_query, py::arg("selector"),
        "Answers the board questions by selector (3: peripheral base page, 5: ARM build, "
        "7: supported).");
  m.def("target_is_arm", &target_is_arm,
        "True when built for an ARM processor or a simulated board is active.");
  m.def("board_supported", &board_supported, "True on a supported board.");
  m.def("board_has_mmap", &board_has_mmap, "Always true: memory-mapped peripherals.");
  m.def("board_has_sysfs_gpio", &board_has_sysfs_gpio, "Always true: sysfs GPIO.");
  m.def("board_has_threads", &board_has_threads, "Always true: library threads.");
  // The value counts 4096-byte pages. For example, page 0x3F000 corresponds to byte address
  // 0x3F000 * 4096 = 0x3F000000.
  m.def("peripheral_base_page", &peripheral_base_page, "Peripheral base in 4096-byte pages.");
  m.def("rpi_snr", &rpi_snr, "The Serial line of /proc/cpuinfo.");
  m.def("rpi_hw", &rpi_hw, "The Hardware line (SoC name).");
  m.def("rpi_proc", &rpi_proc, "The Processor line.");
  m.def("rpi_mips", &rpi_mips, "The BogoMIPS line.");
  m.def("rpi_features", &rpi_features, "The Features line.");
  // The known-code form joins three fields with ';', so Python can use split(';') to get row, code
  // and pins.
  m.def("rpi_rev", &rpi_rev, "The revision text, \"row;code;pins\" when the code is known.");
  // Same ';' layout, with four fields: min, cur, max and the unit.
  m.def("rpi_freq", &rpi_freq, "\"min;cur;max;Hz\" from the cpufreq files.");
  m.def("rpi_revnum", &rpi_revnum, "Board revision number 1 to 3 (0 unknown).");
  m.def("rpi_hdrrev", &rpi_hdrrev, "Connector layout revision 1 or 2 (0 unknown).");
  m.def("rpi_hdrpins", &rpi_hdrpins, "Connector pins: 26, 40, or 0 without connector.");
  m.def("rpi_status_led", &rpi_status_led, "GPIO of the status LED; -1 behind the expander.");
  m.def("rpi_model", &rpi_model, "The board's model, empty when nothing named it.");
  m.def("rpi_soc", &rpi_soc, "The processor, empty when nothing named it.");
  m.def("rpi_memory_mb", &rpi_memory_mb, "The memory the revision code gives in MB, 0 unknown.");
  m.def("rpi_i2c_bus", &rpi_i2c_bus, py::arg("bus"), "Physical I2C bus of a logical bus number.");
}

}  // namespace

void bind_log_board(py::module_& m) {
  // bind_log and bind_board register disjoint names; their order only decides attribute order.
  bind_log(m);
  bind_board(m);
}

}  // namespace pinwork::python
