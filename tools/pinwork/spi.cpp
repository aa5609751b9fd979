// Full-duplex transfers on an SPI chip select, and the radio chip's version check.
#include <iostream>
#include <memory>
#include <pinwork/pinwork.hpp>

#include "args.hpp"
#include "cli.hpp"
#include "command.hpp"

namespace pinwork::cli {

namespace {

// The library's tables hold one SPI device. A transfer points it at the chosen chip
// select with the chosen settings, and puts its own settings back afterwards.
constexpr uint8_t kDevice = 1;

struct XferArgs {
  uint8_t chip_select = 0;
  uint32_t speed_hz = 0;  // 0: the device's own
  int mode = -1;          // -1: the device's own
  std::vector<uint8_t> bytes;
};

struct DeviceSettings {
  int32_t busnum;
  uint32_t speed_hz;
  uint8_t mode;
};

DeviceSettings settings_of(const SPI_Device_Info_t& device) {
  return {device.spi_busnum, device.spi_speed, device.spi_mode};
}

void apply(SPI_Device_Info_t& device, const DeviceSettings& settings) {
  device.spi_busnum = settings.busnum;
  device.spi_speed = settings.speed_hz;
  device.spi_mode = settings.mode;
  // spi_transfer sends with the bus as it was last set; the speed travels in each transfer.
  SPI_SetMode(kDevice);
}

int run_xfer(const XferArgs& args) {
  SPI_Device_Info_t& device = *spi_dev_settings(kDevice);
  const DeviceSettings own = settings_of(device);
  DeviceSettings chosen{args.chip_select, own.speed_hz, own.mode};
  if (args.speed_hz > 0) chosen.speed_hz = args.speed_hz;
  if (args.mode >= 0) chosen.mode = static_cast<uint8_t>(args.mode);
  apply(device, chosen);
  const std::string sent(args.bytes.begin(), args.bytes.end());
  const int32_t result = spi_transfer(kDevice, sent);
  const std::string received = spi_buf_bytes(kDevice, static_cast<uint32_t>(sent.size()));
  apply(device, own);
  if (result < 0) return kFailed;
  std::string line;
  for (char byte : received) line += (line.empty() ? "" : " ") + Num2Hex(uint8_t(byte), 2);
  std::cout << line << '\n';
  return kOk;
}

}  // namespace

void add_spi_commands(CLI::App& app, Command& command) {
  auto* spi = app.add_subcommand("spi", "Transfers on the SPI bus");
  spi->require_subcommand(1);
  auto args = std::make_shared<XferArgs>();
  auto* xfer = spi->add_subcommand(
      "xfer", "Send BYTES on a chip select and print the bytes received meanwhile, in hex");
  xfer->add_option("BYTES", args->bytes, "Up to 64 bytes, 0 to 0xFF each")
      ->required()
      ->expected(1, 64)
      ->transform(byte_value());
  add_number(xfer, "--cs", args->chip_select, "Chip select, 0 or 1 (default 0)", 0, 1);
  add_number(xfer, "--speed", args->speed_hz, "Clock in Hz, up to 125000000 (default 1000000)", 1,
             125000000);
  add_number(xfer, "--mode", args->mode, "SPI mode, 0 to 3 (default 0)", 0, 3);
  on_run(xfer, command, [args] { return run_xfer(*args); });

  auto* rfm22b = app.add_subcommand(
      "rfm22b", "Read the device version of the radio module on SPI chip select 0");
  on_run(rfm22b, command, [] {
    RFM22B_ShowChipType();
    // The library's check reads the version register of SPI device 1; so does the status.
    constexpr uint8_t kRadioVersion = 0x06;
    if (spi_reg_read(1, 0x01) == kRadioVersion) return kOk;
    std::cerr << "pinwork rfm22b: no radio module answers with version 0x06\n";
    return kFailed;
  });
}

}  // namespace pinwork::cli
