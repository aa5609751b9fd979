/*
 * Registers the encoder, Morse and 433 MHz transmitter, PID, PiFace and self-test functions in the
 * Python module. Calls that block, such as sending, stopping sampling threads and the interactive
 * tests, release the GIL. Plain getters and setters keep it. The two encoder-init lambdas release
 * the GIL only around the library call. They take it back before passing a successfully set-up
 * handle to note_encoder.
 */
#include "bindings.hpp"
#include "running_threads.hpp"

namespace pinwork::python {
namespace {

void bind_encoder(py::module_& m) {
  // m.attr stores the value converted at module set-up; Python sees that value, not a live link to
  // the variable.
  m.attr("ENC_Cnt") = ENC_Cnt;
  m.def("ENC_TableInit", &ENC_TableInit, "Frees both slots (done by the library start).");
  m.def(
      "ENC_RotEncInit",
      [](int32_t handle, const GPIO_struct_t& a, const GPIO_struct_t& b, const GPIO_struct_t& sw,
         bool limit, uint32_t start_value, uint32_t max_count, uint8_t steps) {
        // Declared outside the release scope so the result survives after the GIL is taken back.
        bool ok;
        {
          py::gil_scoped_release unlocked;
          ok = ENC_RotEncInit(handle, a, b, sw, limit, start_value, max_count, steps);
        }
        // note_encoder runs with the GIL held, and only for a slot whose init succeeded.
        if (ok) note_encoder(handle);
        return ok;
      },
      py::arg("handle"), py::arg("A"), py::arg("B"), py::arg("SW"), py::arg("limit"),
      py::arg("start_value"), py::arg("MAXCount"), py::arg("steps"),
      "Sets up the pins of slot handle (1 or 2) and starts its sampling thread; a switch "
      "descriptor with a negative GPIO means no switch.");
  m.def(
      "ENC_RotEncInitNoSwitch",
      [](int32_t handle, const GPIO_struct_t& a, const GPIO_struct_t& b, bool limit,
         uint32_t start_value, uint32_t max_count, uint8_t steps) {
        bool ok;
        {
          py::gil_scoped_release unlocked;
          // Same order as ENC_RotEncInit: release the GIL for the call, then record the handle
          // only on success.
          ok = ENC_RotEncInitNoSwitch(handle, a, b, limit, start_value, max_count, steps);
        }
        if (ok) note_encoder(handle);
        return ok;
      },
      py::arg("handle"), py::arg("A"), py::arg("B"), py::arg("limit"), py::arg("start_value"),
      py::arg("MAXCount"), py::arg("steps"), "ENC_RotEncInit for an encoder without a switch.");
  m.def("ENC_GetVal", &ENC_GetVal, py::arg("handle"), py::arg("kind"),
        "Kind 1: cycles, 2: switch presses, 3: counter / (MAXCount + 1), other: counter.");
  m.def("ENC_GetCounter", &ENC_GetCounter, py::arg("handle"), "The position counter.");
  m.def("ENC_GetSwitch", &ENC_GetSwitch, py::arg("handle"),
        "The number of counted switch presses.");
  m.def("ENC_GetFraction", &ENC_GetFraction, py::arg("handle"),
        "The counter as a fraction of MAXCount + 1.");
  // Waiting for the sampling thread can block, hence the GIL release.
  m.def("ENC_Terminate", &ENC_Terminate, py::arg("handle"), nogil(),
        "Stops the sampling thread of one slot and waits for it.");
  m.def("ENC_TerminateAll", &ENC_TerminateAll, nogil(), "Stops both sampling threads.");
  m.def("ENC_Test", &ENC_Test, nogil(), "Interactive test of encoder 1 on header pins 15, 16, 18.");
}

void bind_morse_ook(py::module_& m) {
  m.def("MORSE_Speed", &MORSE_Speed, py::arg("code"),
        "Sets the Morse unit from a speed code 1 to 5.");
  m.def("MORSE_Send", &MORSE_Send, py::arg("text"), nogil(),
        "Keys text as Morse on the transmitter pin.");
  m.def("MORSE_Test", &MORSE_Test, nogil(), "Keys a fixed sentence on the status LED.");

  // export_values also puts ELRO, Sartano, Nexa, Intertechno and FS20 at module level beside
  // T_PowerSwitch.
  py::enum_<T_PowerSwitch>(m, "T_PowerSwitch", "Families of 433 MHz remote power sockets.")
      .value("ELRO", ELRO)
      .value("Sartano", Sartano)
      .value("Nexa", Nexa)
      .value("Intertechno", Intertechno)
      .value("FS20", FS20)
      .export_values();
  m.def("BB_OOK_PIN", &BB_OOK_PIN, py::arg("state"), "Drives the transmitter pin high or low.");
  // Playing a telegram takes real time, so the GIL is released for it; BB_OOK_PIN, a single pin
  // write, keeps it.
  m.def("BB_BitBang", &BB_BitBang, nogil(), py::arg("telegram"), py::arg("pattern_table"),
        py::arg("short_us"), py::arg("long_us"), py::arg("sync_us"), py::arg("repeat"),
        "Plays telegram through pattern_table repeat times.");
  m.def("BB_SendCode", &BB_SendCode, nogil(), py::arg("family"), py::arg("address_code"),
        py::arg("name"), py::arg("description"), py::arg("on"),
        "Sends one on or off command to a socket of the family.");
  m.def("BB_SetPin", &BB_SetPin, py::arg("gpio"),
        "Sets the transmitter pin; 0 or less disables sending.");
  m.def("BB_GetPin", &BB_GetPin, "The transmitter pin.");
  m.def("BB_InitPin", &BB_InitPin, py::arg("kind_or_header_pin"),
        "Sets the transmitter pin from a transmitter kind or header pin.");
  m.def("ELRO_TEST", &ELRO_TEST, nogil(), "Switches a test socket on and off 15 times.");
}

void bind_pid(py::module_& m) {
  // The factory value-initialises the record, so every field starts at zero; each Python object
  // holds its own record.
  py::class_<PID_Struct_t>(m, "PID_Struct_t", "One discrete PID loop, owned by the caller.")
      .def(py::init([] { return PID_Struct_t{}; }))
      .def_readwrite("first_call", &PID_Struct_t::first_call)
      .def_readwrite("int_reset", &PID_Struct_t::int_reset)
      .def_readwrite("dif_suppress", &PID_Struct_t::dif_suppress)
      .def_readwrite("calc_count", &PID_Struct_t::calc_count)
      .def_readwrite("Kp", &PID_Struct_t::Kp)
      .def_readwrite("Ki", &PID_Struct_t::Ki)
      .def_readwrite("Kd", &PID_Struct_t::Kd)
      .def_readwrite("integral", &PID_Struct_t::integral)
      .def_readwrite("last_pv", &PID_Struct_t::last_pv)
      .def_readwrite("min_out", &PID_Struct_t::min_out)
      .def_readwrite("max_out", &PID_Struct_t::max_out)
      .def_readwrite("last_abs_err", &PID_Struct_t::last_abs_err);
  m.def("PID_Reset", &PID_Reset, py::arg("pid"),
        "Starts a new run: counters, integral and history cleared.");
  m.def("PID_Init", &PID_Init, py::arg("pid"), py::arg("Kp"), py::arg("Ki"), py::arg("Kd"),
        py::arg("min_out"), py::arg("max_out"), "Resets the record and stores gains and limits.");
  m.def("PID_SetIntReset", &PID_SetIntReset, py::arg("pid"), py::arg("on"),
        "Resets the integral when the error's sign flips.");
  m.def("PID_SetDifSuppress", &PID_SetDifSuppress, py::arg("pid"), py::arg("on"),
        "Drops the derivative term while the error magnitude shrinks.");
  // PID_Calc keeps the GIL; only the open-ended simulation in PID_Test2 releases it.
  m.def("PID_Calc", &PID_Calc, py::arg("pid"), py::arg("sp"), py::arg("pv"),
        "One controller period: the output for set point sp and value pv.");
  m.def("PID_Test2", &PID_Test2, nogil(), "Prints a simulated control loop until a stop.");
}

void bind_piface(py::module_& m) {
  // Every board access goes through an SPI transfer, so each of these releases the GIL; only
  // pfio_set_bit and pfio_button, which work on values passed in, keep it.
  m.def("pfio_spi_read", &pfio_spi_read, py::arg("devadr"), py::arg("reg"), nogil(),
        "Reads a register of board devadr (0..3).");
  m.def("pfio_spi_write", &pfio_spi_write, py::arg("devadr"), py::arg("reg"), py::arg("value"),
        nogil(), "Writes a register of board devadr (0..3).");
  m.def("pfio_init", &pfio_init, py::arg("devadr"), nogil(),
        "Hardware addressing on, outputs off, inputs pulled up.");
  m.def("pfio_read_input", &pfio_read_input, py::arg("devadr"), nogil(),
        "The input port, active inputs read 1.");
  m.def("pfio_read_output", &pfio_read_output, py::arg("devadr"), nogil(),
        "The output port as last written.");
  m.def("pfio_write_output", &pfio_write_output, py::arg("devadr"), py::arg("value"), nogil(),
        "Writes the whole output port.");
  m.def("digital_write", &digital_write, py::arg("devadr"), py::arg("bit"), py::arg("value"),
        nogil(), "Sets or clears output bit (0-based).");
  m.def("digital_read", &digital_read, py::arg("devadr"), py::arg("bit"), nogil(),
        "True when input bit (0-based) is active.");
  m.def("pfio_set_bit", &pfio_set_bit, py::arg("byte"), py::arg("k"), py::arg("on"),
        "The byte with bit k-1 set or cleared.");
  m.def("pfio_get_INPUT", &pfio_get_INPUT, py::arg("devadr"), py::arg("k"), nogil(),
        "True when input k (1..8) is active.");
  m.def("pfio_get_OUTPUT", &pfio_get_OUTPUT, py::arg("devadr"), py::arg("k"), nogil(),
        "True when output k (1..8) is on.");
  m.def("pfio_RELAY", &pfio_RELAY, py::arg("devadr"), py::arg("num"), py::arg("on"), nogil(),
        "Switches relay num (1 or 2).");
  m.def("pfio_OUTPUT", &pfio_OUTPUT, py::arg("devadr"), py::arg("num"), py::arg("on"), nogil(),
        "Switches output num (1..8).");
  m.def("pfio_button", &pfio_button, py::arg("input"),
        "The button (1..4) of the lowest active bit of an input byte.");
  m.def("pfio_test_input", &pfio_test_input, py::arg("devadr"), nogil(),
        "Interactive test of the buttons.");
  m.def("pfio_test_output", &pfio_test_output, py::arg("devadr"), nogil(),
        "Interactive test of every output.");
  m.def("pfio_test_relay", &pfio_test_relay, py::arg("devadr"), nogil(),
        "Interactive test of both relays.");
  m.def("pfio_test_led", &pfio_test_led, py::arg("devadr"), nogil(),
        "Light show on outputs 3..8 until a stop.");
  m.def("pfio_test", &pfio_test, py::arg("devadr"), nogil(), "Runs every board test until a stop.");
}

void bind_selftests(py::module_& m) {
  // selftest_stop keeps the GIL. The tests it stops run with the GIL released, so another Python
  // thread can call it while one of them runs.
  m.def("selftest_stop", &selftest_stop, py::arg("stop"),
        "Asks the self-tests to finish at their next step.");
  m.def("selftest_stop_requested", &selftest_stop_requested,
        "True while the self-tests are asked to finish.");
  m.def("mmap_speed_test", &mmap_speed_test, nogil(), "Memory copies against register reads.");
  // Registered through def_pin rather than m.def; the docstring, nogil() and argument names are
  // passed along to it.
  def_pin(m, "GPIO_Toggle_Test", &GPIO_Toggle_Test,
          "Toggles gpio samples times and prints the rate in MHz.", nogil(), py::arg("gpio"),
          py::arg("samples"));
  m.def("GPIO_Toggle_Test_LED", &GPIO_Toggle_Test_LED, nogil(), "GPIO_Toggle_Test on the LED.");
  m.def("GPIO_PIN_TOGGLE_TEST", &GPIO_PIN_TOGGLE_TEST, nogil(), "Blinks the status LED ten times.");
  def_pin(m, "GPIO_PWM_Test", &GPIO_PWM_Test, "Sweeps the PWM duty of gpio twice from 0 to 999.",
          nogil(), py::arg("gpio"), py::arg("hardware"));
  m.def("GPIO_PWM_Test_All", &GPIO_PWM_Test_All, nogil(), "GPIO_PWM_Test on GPIO 18.");
  m.def("GPIO_Test", &GPIO_Test, py::arg("hdrpin"), nogil(),
        "Sets a header pin's GPIO high and low at return key.");
  m.def("GPIO_Test_All", &GPIO_Test_All, nogil(), "GPIO_Test on every plain GPIO header pin.");
}

}  // namespace

// The single entry point, registering each device group in turn.
void bind_devices(py::module_& m) {
  bind_encoder(m);
  bind_morse_ook(m);
  bind_pid(m);
  bind_piface(m);
  bind_selftests(m);
}

}  // namespace pinwork::python
