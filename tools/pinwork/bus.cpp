// I2C registers, the real-time clock and USB resets.
#include <iostream>
#include <memory>
#include <pinwork/pinwork.hpp>

#include "args.hpp"
#include "cli.hpp"
#include "command.hpp"
#include "date_text.hpp"

namespace pinwork::cli {

namespace {

// Passed as the register to mean none; REG accepts 0 to 0xFF or exactly this value.
constexpr uint16_t kNoRegister = 0xFFFF;

// One record per subcommand; count stays 1 when COUNT is omitted.
struct I2cArgs {
  uint8_t bus = 0;
  uint16_t address = 0;
  uint16_t reg = kNoRegister;
  uint8_t count = 1;
  std::vector<uint8_t> bytes;
};

// Starts each transfer with every field zeroed except hdl at -1 and the bus number.
databuf_t closed_record(uint8_t bus) {
  databuf_t data{};
  data.hdl = -1;
  data.busnum = bus;
  return data;
}

int run_i2c_read(const I2cArgs& args) {
  databuf_t data = closed_record(args.bus);
  // The entry is closed before the result is checked, so it is closed on failure too.
  int32_t result = i2c_bus_read(args.address, args.reg, data, args.count, 0);
  i2c_close_entry(data);
  if (result != 0) return kFailed;
  // Bytes print as two hex digits separated by spaces, as in "0A FF".
  for (uint8_t i = 0; i < args.count; ++i) std::cout << (i ? " " : "") << Num2Hex(data.buf[i], 2);
  std::cout << '\n';
  return kOk;
}

int run_i2c_write(const I2cArgs& args) {
  databuf_t data = closed_record(args.bus);
  // At most 128 bytes arrive here, because BYTES expects 1 to 128 values.
  std::copy(args.bytes.begin(), args.bytes.end(), data.buf);
  int32_t result =
      i2c_bus_write(args.address, args.reg, data, static_cast<uint8_t>(args.bytes.size()), 0);
  i2c_close_entry(data);
  return result == 0 ? kOk : kFailed;
}

void add_i2c_target(CLI::App* sub, I2cArgs& args) {
  add_number(sub, "BUS", args.bus, "I2C bus, 0 or 1", 0, 1)->required();
  add_number(sub, "ADDR", args.address, "Device address, 0x03 to 0x77", 0x03, 0x77)->required();
  // add_number allows 0 to 0xFFFF; the second check narrows that to a byte or the 0xFFFF marker.
  add_number(sub, "REG", args.reg, "Register, 0 to 0xFF; 0xFFFF for none", 0, 0xFFFF)
      ->required()
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            int64_t reg = 0;
            parse_number(text, 0, 0xFFFF, reg);
            // 0x100 passes the range of add_number but is refused here; 0xFFFF passes as no
            // register.
            return reg <= 0xFF || reg == 0xFFFF ? "" : "register " + text + " is above 0xFF";
          },
          ""));
}

struct RtcArgs {
  std::string device = "/dev/rtc0";
  std::string when;
};

}  // namespace

void add_bus_commands(CLI::App& app, Command& command) {
  auto* i2c = app.add_subcommand("i2c", "Registers of a device on an I2C bus");
  i2c->require_subcommand(1);
  // Shared so the parsed values outlive make_app's locals and reach the run lambda.
  auto read_args = std::make_shared<I2cArgs>();
  auto* read = i2c->add_subcommand("read", "Read COUNT bytes from REG and print them in hex");
  add_i2c_target(read, *read_args);
  // COUNT is optional, so the default of 1 stays when it is left out.
  add_number(read, "COUNT", read_args->count, "Bytes, 1 to 128 (default 1)", 1, 128);
  on_run(read, command, [read_args] { return run_i2c_read(*read_args); });

  auto write_args = std::make_shared<I2cArgs>();
  auto* write = i2c->add_subcommand("write", "Write BYTES to REG");
  add_i2c_target(write, *write_args);
  write->add_option("BYTES", write_args->bytes, "Up to 128 bytes, 0 to 0xFF each")
      ->required()
      ->expected(1, 128)
      ->transform(byte_value());
  on_run(write, command, [write_args] { return run_i2c_write(*write_args); });

  auto* rtc = app.add_subcommand("rtc", "The hardware real-time clock");
  rtc->require_subcommand(1);
  // One record serves both read and set, since --device belongs to the rtc parent.
  auto rtc_args = std::make_shared<RtcArgs>();
  rtc->add_option("--device", rtc_args->device, "Clock device (default /dev/rtc0)")
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            // The path must start with /dev/rtc and have no slash from index 5 on: "/dev/rtc0"
            // passes, "/dev/rtc/x" is refused.
            return text.rfind("/dev/rtc", 0) == 0 && text.find('/', 5) == std::string::npos
                       ? ""
                       : text + " is not a clock device (/dev/rtcN)";
          },
          "DEVICE"));
  auto* rtc_read = rtc->add_subcommand("read", "Print the clock's date and time");
  on_run(rtc_read, command, [rtc_args] {
    DateTime when = 0;
    return rtc_func(RTC_RD_TIME, rtc_args->device, when) == 0 ? kOk : kFailed;
  });
  auto* rtc_set = rtc->add_subcommand("set", "Set the clock");
  rtc_set->add_option("WHEN", rtc_args->when, "\"YYYY-MM-DD hh:mm:ss\" or now")
      ->required()
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            DateTime when = 0;
            // Accepting only "now" or text parse_date_time reads means the parse in the run step
            // cannot fail.
            return text == "now" || parse_date_time(text, when)
                       ? ""
                       : text + " is not a date and time YYYY-MM-DD hh:mm:ss";
          },
          "DATETIME"));
  on_run(rtc_set, command, [rtc_args] {
    // The local time stays in place when WHEN is "now".
    DateTime when = now_local();
    if (rtc_args->when != "now") parse_date_time(rtc_args->when, when);
    return rtc_func(RTC_SET_TIME, rtc_args->device, when) == 0 ? kOk : kFailed;
  });

  auto paths = std::make_shared<std::vector<std::string>>();
  auto* usb = app.add_subcommand("usb-reset", "Reset USB devices, as a re-plug would");
  usb->add_option("PATHS", *paths, "usbfs nodes (/dev/bus/usb/BBB/DDD)")
      ->required()
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            // Commas are refused because the paths are joined with commas for USB_Reset, and a
            // comma inside one would split it.
            return text.rfind("/dev/bus/usb/", 0) == 0 && text.find(',') == std::string::npos
                       ? ""
                       : "\"" + text + "\" is not a usbfs node (/dev/bus/usb/BBB/DDD)";
          },
          "NODE"));
  on_run(usb, command, [paths] {
    std::string joined;
    // Two nodes give "/dev/bus/usb/001/002,/dev/bus/usb/001/003".
    for (const auto& path : *paths) joined += (joined.empty() ? "" : ",") + path;
    return USB_Reset(joined) == 0 ? kOk : kFailed;
  });
}

}  // namespace pinwork::cli
