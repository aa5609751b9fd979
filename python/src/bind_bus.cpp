/*
 * Exposes the library's I2C and SPI calls to Python through pybind11. Calls registered with
 * nogil(), and the lambdas with gil_scoped_release, let other Python threads run while bus I/O
 * blocks. Incoming py::bytes are copied to std::string while the GIL is still held, because Python
 * objects must not be touched after releasing it. Returned std::string data is wrapped in
 * py::bytes, since pybind11 otherwise converts a std::string to str by UTF-8 decoding. bind_bus is
 * the one entry point, registering the I2C functions and then the SPI ones.
 */
#include <cstring>

#include "bindings.hpp"

namespace pinwork::python {
namespace {

// A fixed byte array of a record as bytes; a longer value is refused, a shorter one
// fills the front.
template <typename Record, size_t N>
void def_byte_array(py::class_<Record>& cls, const char* name, uint8_t (Record::*field)[N]) {
  // The getter always returns all N bytes. The setter overwrites only the front: with N = 4, buf
  // {1,2,3,4} set to b"\x09" becomes {9,2,3,4}.
  cls.def_property(
      name,
      [field](const Record& r) { return py::bytes(reinterpret_cast<const char*>(r.*field), N); },
      [name, field](Record& r, const py::bytes& value) {
        // Copies the Python bytes out before the length check and memcpy.
        std::string bytes = value;
        if (bytes.size() > N)
          throw py::value_error(std::string(name) + ": at most " + std::to_string(N) + " bytes");
        std::memcpy(r.*field, bytes.data(), bytes.size());
      });
}

void bind_i2c(py::module_& m) {
  py::class_<databuf_t> databuf(m, "databuf_t",
                                "One I2C transfer on bus busnum through handle hdl (-1 closed).");
  databuf
      .def(py::init([] {
        // Value-initialises every field to zero, then sets hdl to -1, so a new record reads as
        // closed.
        databuf_t data{};
        data.hdl = -1;
        return data;
      }))
      .def_readwrite("lgt", &databuf_t::lgt)
      .def_readwrite("hdl", &databuf_t::hdl)
      .def_readwrite("busnum", &databuf_t::busnum)
      .def_readwrite("reg", &databuf_t::reg);
  // The C array buf cannot go through def_readwrite as bytes, so it uses the helper above.
  def_byte_array(databuf, "buf", &databuf_t::buf);

  m.def("i2c_init_entry", &i2c_init_entry, py::arg("busnum"),
        "Puts the entry of bus 0 or 1 into its closed state.");
  m.def("i2c_init", &i2c_init, "Resets the entries of buses 0 and 1.");
  m.def("i2c_close_entry", &i2c_close_entry, py::arg("data"),
        "Closes the record's handle and marks it closed.");
  m.def("i2c_close", &i2c_close, "Closes the entries of buses 0 and 1.");
  m.def("i2c_start", &i2c_start, py::arg("data"), nogil(),
        "Opens /dev/i2c-N unless the handle is already open.");
  m.def("i2c_bus_read", &i2c_bus_read, nogil(), py::arg("adr"), py::arg("reg"), py::arg("data"),
        py::arg("length"), py::arg("testnr") = 0,
        "Reads length bytes (at most 128) of register reg (0xFFFF: none) into data.buf.");
  m.def("i2c_bus_write", &i2c_bus_write, nogil(), py::arg("adr"), py::arg("reg"), py::arg("data"),
        py::arg("length"), py::arg("testnr") = 0,
        "Writes reg (unless 0xFFFF) and the first length bytes of data.buf.");
  m.def(
      "i2c_string_read",
      [](uint16_t adr, uint16_t reg, uint8_t length, int32_t testnr) {
        std::string bytes;
        {
          // The inner scope ends before py::bytes is built, because creating a Python object needs
          // the GIL back.
          py::gil_scoped_release unlocked;
          bytes = i2c_string_read(adr, reg, length, testnr);
        }
        return py::bytes(bytes);
      },
      py::arg("adr"), py::arg("reg"), py::arg("length"), py::arg("testnr") = 0,
      "Reads on the board's bus: the bytes read, empty on failure.");
  m.def(
      "i2c_string_write",
      [](uint16_t adr, uint16_t reg, const py::bytes& data, int32_t testnr) {
        // Copied before the release; the GIL stays released until the lambda returns the call's
        // result.
        std::string bytes = data;
        py::gil_scoped_release unlocked;
        return i2c_string_write(adr, reg, bytes, testnr);
      },
      py::arg("adr"), py::arg("reg"), py::arg("data"), py::arg("testnr") = 0,
      "Writes the bytes (at most 128) on the board's bus.");
  m.def("i2c_show_struct", &i2c_show_struct, py::arg("data"), "Dumps the record at debug level.");
  m.def("i2c_show_data", &i2c_show_data, py::arg("data"), "Dumps the data bytes at debug level.");
  m.def("i2c_test", &i2c_test, nogil(), "Reads and writes register 5 of the clock chip at 0x68.");
}

void bind_spi_device(py::module_& m) {
  py::class_<SPI_Device_Info_t>(m, "SPI_Device_Info_t", "The settings of an SPI device.")
      .def_readwrite("spi_busnum", &SPI_Device_Info_t::spi_busnum)
      .def_readwrite("spi_LSB_FIRST", &SPI_Device_Info_t::spi_LSB_FIRST)
      .def_readwrite("spi_bpw", &SPI_Device_Info_t::spi_bpw)
      .def_readwrite("spi_delay", &SPI_Device_Info_t::spi_delay)
      .def_readwrite("spi_speed", &SPI_Device_Info_t::spi_speed)
      .def_readwrite("spi_mode", &SPI_Device_Info_t::spi_mode)
      .def_readwrite("spi_IOC_mode", &SPI_Device_Info_t::spi_IOC_mode)
      .def_readwrite("dev_gpio_ook", &SPI_Device_Info_t::dev_gpio_ook)
      .def_readwrite("dev_gpio_en", &SPI_Device_Info_t::dev_gpio_en);
  // The settings live in the library's table: Python gets a reference, never a copy to free.
  m.def(
      "spi_dev_settings",
      [](uint8_t devnum) -> SPI_Device_Info_t& {
        // A null result for an unknown devnum becomes a ValueError rather than a reference to
        // nothing.
        SPI_Device_Info_t* settings = spi_dev_settings(devnum);
        if (settings == nullptr)
          throw py::value_error("spi_dev_settings: no device " + std::to_string(devnum));
        // Returned with the reference policy, so Python does not own the record. Writes to its
        // fields change the library's own table directly.
        return *settings;
      },
      py::arg("devnum"), py::return_value_policy::reference,
      "The settings of a device, to change them; SPI_SetMode applies mode and speed.");
}

void bind_spi(py::module_& m) {
  m.def("spi_ioc_codes_init", &spi_ioc_codes_init, "Computes the request codes (done at start).");
  m.def("SPI_Dev_Init", &SPI_Dev_Init, py::arg("devnum"),
        "Sets a device to mode 0, 8 bits, 1 MHz, 5 us delay.");
  m.def("SPI_Bus_Init", &SPI_Bus_Init, py::arg("busnum"), nogil(),
        "Opens /dev/spidev0.N and applies its settings.");
  m.def("spi_dev_init_all", &spi_dev_init_all, "SPI_Dev_Init of every device.");
  m.def("spi_bus_init_all", &spi_bus_init_all, nogil(), "SPI_Bus_Init of buses 0 and 1.");
  m.def("spi_bus_close_all", &spi_bus_close_all, "SPI_Bus_Close of buses 0 and 1.");
  m.def("SPI_Bus_Close", &SPI_Bus_Close, py::arg("busnum"), "Closes a bus.");
  m.def("SPI_SetMode", &SPI_SetMode, py::arg("devnum"), nogil(),
        "Sets the bus of a device to its mode and speed.");
  m.def(
      "spi_transfer",
      [](uint8_t devnum, const py::bytes& cmdseq) {
        // Copied while the GIL is held, for the same reason as in i2c_string_write.
        std::string bytes = cmdseq;
        py::gil_scoped_release unlocked;
        return spi_transfer(devnum, bytes);
      },
      py::arg("devnum"), py::arg("cmdseq"),
      "Sends the command bytes (at most 64) full duplex; the received bytes replace them "
      "in the device buffer (spi_buf_bytes).");
  m.def("SPI_write", &SPI_write, py::arg("devnum"), py::arg("reg"), py::arg("data"), nogil(),
        "Sends (reg OR 0x80) and the data's low byte.");
  m.def("SPI_read", &SPI_read, py::arg("devnum"), py::arg("reg"), nogil(),
        "Sends the register byte; the byte received, 0xFF on failure.");
  m.def("spi_reg_write", &spi_reg_write, py::arg("devnum"), py::arg("reg"), py::arg("data"),
        nogil(), "Writes one register in one transfer.");
  m.def("spi_reg_read", &spi_reg_read, py::arg("devnum"), py::arg("reg"), nogil(),
        "Reads one register; 0xFF on failure.");
  m.def("SPI_BurstWriteBuffer", &SPI_BurstWriteBuffer, py::arg("devnum"), py::arg("reg"),
        py::arg("count"), nogil(),
        "Sends (reg OR 0x80) and the first count bytes of the device buffer.");
  m.def("SPI_BurstReadBuffer", &SPI_BurstReadBuffer, py::arg("devnum"), py::arg("reg"),
        py::arg("count"), nogil(),
        "Reads count bytes (at most 64) from reg into the device buffer.");
  m.def("SPI_StartBurst", &SPI_StartBurst, py::arg("devnum"), py::arg("reg"), py::arg("write"),
        py::arg("count"), nogil(), "Burst write or read through the device buffer.");
  m.def("spi_buf_next_byte", &spi_buf_next_byte, py::arg("devnum"),
        "The next buffered byte, 0xFF when none is left.");
  m.def("spi_buf_clear", &spi_buf_clear, py::arg("devnum"), "Empties the device buffer.");
  m.def(
      "spi_buf_bytes",
      [](uint8_t devnum, uint32_t count) { return py::bytes(spi_buf_bytes(devnum, count)); },
      py::arg("devnum"), py::arg("count"),
      "The first count bytes (at most 64) of the device buffer.");
  bind_spi_device(m);
}

}  // namespace

// The single entry point; it registers the I2C functions before the SPI ones.
void bind_bus(py::module_& m) {
  bind_i2c(m);
  bind_spi(m);
}

}  // namespace pinwork::python
