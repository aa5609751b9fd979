/*
 * Picks the line names of a simulated board's SoC GPIO chip and of its expander chip.
 * gpio_line_names first looks up the first string of the device tree's "compatible" property in
 * one table. If that fails, it looks up the Revision value read from the cpuinfo text in a second
 * table, and a board matching neither gets two empty lists. The per-board names are constant
 * arrays that list copies into vectors, except the RP1 boards' names, which rp1_names builds. Both
 * tables are function-local statics built on the first call.
 */
#include "sim/gpio_line_names.hpp"

#include <map>

namespace pinwork::sim {

namespace {

// gpio-line-names of each board's device tree source, line by line ("" for a line
// the board leaves unnamed).
constexpr const char* kPi1B[] = {"SDA0",
                                 "SCL0",
                                 "SDA1",
                                 "SCL1",
                                 "GPIO_GCLK",
                                 "CAM_GPIO1",
                                 "LAN_RUN",
                                 "SPI_CE1_N",
                                 "SPI_CE0_N",
                                 "SPI_MISO",
                                 "SPI_MOSI",
                                 "SPI_SCLK",
                                 "",
                                 "",
                                 "TXD0",
                                 "RXD0",
                                 "STATUS_LED_N",
                                 "GPIO17",
                                 "GPIO18",
                                 "",
                                 "",
                                 "CAM_GPIO0",
                                 "GPIO22",
                                 "GPIO23",
                                 "GPIO24",
                                 "GPIO25",
                                 "",
                                 "GPIO27",
                                 "GPIO28",
                                 "GPIO29",
                                 "GPIO30",
                                 "GPIO31",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "PWM0_OUT",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "PWM1_OUT",
                                 "HDMI_HPD_P",
                                 "SD_CARD_DET",
                                 "SD_CLK_R",
                                 "SD_CMD_R",
                                 "SD_DATA0_R",
                                 "SD_DATA1_R",
                                 "SD_DATA2_R",
                                 "SD_DATA3_R"};
constexpr const char* kPi1BRev2[] = {"SDA0",
                                     "SCL0",
                                     "SDA1",
                                     "SCL1",
                                     "GPIO_GCLK",
                                     "CAM_CLK",
                                     "LAN_RUN",
                                     "SPI_CE1_N",
                                     "SPI_CE0_N",
                                     "SPI_MISO",
                                     "SPI_MOSI",
                                     "SPI_SCLK",
                                     "",
                                     "",
                                     "TXD0",
                                     "RXD0",
                                     "STATUS_LED_N",
                                     "GPIO17",
                                     "GPIO18",
                                     "",
                                     "",
                                     "CAM_GPIO",
                                     "GPIO22",
                                     "GPIO23",
                                     "GPIO24",
                                     "GPIO25",
                                     "",
                                     "GPIO27",
                                     "GPIO28",
                                     "GPIO29",
                                     "GPIO30",
                                     "GPIO31",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "PWM0_OUT",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "PWM1_OUT",
                                     "HDMI_HPD_P",
                                     "SD_CARD_DET",
                                     "SD_CLK_R",
                                     "SD_CMD_R",
                                     "SD_DATA0_R",
                                     "SD_DATA1_R",
                                     "SD_DATA2_R",
                                     "SD_DATA3_R"};
constexpr const char* kPi1BPlus[] = {
    "ID_SDA",    "ID_SCL",     "SDA1",       "SCL1",       "GPIO_GCLK",  "GPIO5",      "GPIO6",
    "SPI_CE1_N", "SPI_CE0_N",  "SPI_MISO",   "SPI_MOSI",   "SPI_SCLK",   "GPIO12",     "GPIO13",
    "TXD0",      "RXD0",       "GPIO16",     "GPIO17",     "GPIO18",     "GPIO19",     "GPIO20",
    "GPIO21",    "GPIO22",     "GPIO23",     "GPIO24",     "GPIO25",     "GPIO26",     "GPIO27",
    "SDA0",      "SCL0",       "",           "LAN_RUN",    "CAM_GPIO1",  "",           "",
    "PWR_LOW_N", "",           "",           "USB_LIMIT",  "",           "PWM0_OUT",   "CAM_GPIO0",
    "",          "",           "ETH_CLK",    "PWM1_OUT",   "HDMI_HPD_N", "STATUS_LED", "SD_CLK_R",
    "SD_CMD_R",  "SD_DATA0_R", "SD_DATA1_R", "SD_DATA2_R", "SD_DATA3_R"};
constexpr const char* kCm1[] = {
    "GPIO0",    "GPIO1",      "GPIO2",      "GPIO3",      "GPIO4",      "GPIO5",     "GPIO6",
    "GPIO7",    "GPIO8",      "GPIO9",      "GPIO10",     "GPIO11",     "GPIO12",    "GPIO13",
    "GPIO14",   "GPIO15",     "GPIO16",     "GPIO17",     "GPIO18",     "GPIO19",    "GPIO20",
    "GPIO21",   "GPIO22",     "GPIO23",     "GPIO24",     "GPIO25",     "GPIO26",    "GPIO27",
    "GPIO28",   "GPIO29",     "GPIO30",     "GPIO31",     "GPIO32",     "GPIO33",    "GPIO34",
    "GPIO35",   "GPIO36",     "GPIO37",     "GPIO38",     "GPIO39",     "GPIO40",    "GPIO41",
    "GPIO42",   "GPIO43",     "GPIO44",     "GPIO45",     "HDMI_HPD_N", "EMMC_EN_N", "SD_CLK_R",
    "SD_CMD_R", "SD_DATA0_R", "SD_DATA1_R", "SD_DATA2_R", "SD_DATA3_R"};
// Six names per row, nine rows, 54 lines. Only revision "900092" reaches this table, since no
// compatible string maps to it.
constexpr const char* kZero[] = {
    "ID_SDA",   "ID_SCL",    "SDA1",       "SCL1",       "GPIO_GCLK",  "GPIO5",
    "GPIO6",    "SPI_CE1_N", "SPI_CE0_N",  "SPI_MISO",   "SPI_MOSI",   "SPI_SCLK",
    "GPIO12",   "GPIO13",    "TXD0",       "RXD0",       "GPIO16",     "GPIO17",
    "GPIO18",   "GPIO19",    "GPIO20",     "GPIO21",     "GPIO22",     "GPIO23",
    "GPIO24",   "GPIO25",    "GPIO26",     "GPIO27",     "SDA0",       "SCL0",
    "",         "",          "CAM_GPIO1",  "",           "",           "",
    "",         "",          "",           "",           "",           "CAM_GPIO0",
    "",         "",          "",           "",           "HDMI_HPD_N", "STATUS_LED_N",
    "SD_CLK_R", "SD_CMD_R",  "SD_DATA0_R", "SD_DATA1_R", "SD_DATA2_R", "SD_DATA3_R"};
constexpr const char* kPi2B[] = {
    "ID_SDA",    "ID_SCL",     "SDA1",       "SCL1",       "GPIO_GCLK",  "GPIO5",      "GPIO6",
    "SPI_CE1_N", "SPI_CE0_N",  "SPI_MISO",   "SPI_MOSI",   "SPI_SCLK",   "GPIO12",     "GPIO13",
    "TXD0",      "RXD0",       "GPIO16",     "GPIO17",     "GPIO18",     "GPIO19",     "GPIO20",
    "GPIO21",    "GPIO22",     "GPIO23",     "GPIO24",     "GPIO25",     "GPIO26",     "GPIO27",
    "SDA0",      "SCL0",       "",           "LAN_RUN",    "CAM_GPIO1",  "",           "",
    "PWR_LOW_N", "",           "",           "USB_LIMIT",  "",           "PWM0_OUT",   "CAM_GPIO0",
    "SMPS_SCL",  "SMPS_SDA",   "ETH_CLK",    "PWM1_OUT",   "HDMI_HPD_N", "STATUS_LED", "SD_CLK_R",
    "SD_CMD_R",  "SD_DATA0_R", "SD_DATA1_R", "SD_DATA2_R", "SD_DATA3_R"};
constexpr const char* kPi3B[] = {
    "ID_SDA",    "ID_SCL",       "SDA1",       "SCL1",       "GPIO_GCLK", "GPIO5",    "GPIO6",
    "SPI_CE1_N", "SPI_CE0_N",    "SPI_MISO",   "SPI_MOSI",   "SPI_SCLK",  "GPIO12",   "GPIO13",
    "TXD1",      "RXD1",         "GPIO16",     "GPIO17",     "GPIO18",    "GPIO19",   "GPIO20",
    "GPIO21",    "GPIO22",       "GPIO23",     "GPIO24",     "GPIO25",    "GPIO26",   "GPIO27",
    "",          "LAN_RUN_BOOT", "CTS0",       "RTS0",       "TXD0",      "RXD0",     "SD1_CLK",
    "SD1_CMD",   "SD1_DATA0",    "SD1_DATA1",  "SD1_DATA2",  "SD1_DATA3", "PWM0_OUT", "PWM1_OUT",
    "ETH_CLK",   "WIFI_CLK",     "SDA0",       "SCL0",       "SMPS_SCL",  "SMPS_SDA", "SD_CLK_R",
    "SD_CMD_R",  "SD_DATA0_R",   "SD_DATA1_R", "SD_DATA2_R", "SD_DATA3_R"};
// Eight lines, paired with kPi3B as the expander list of the "raspberrypi,3-model-b" entry.
constexpr const char* kPi3BExpander[] = {"BT_ON",      "WL_ON",     "STATUS_LED", "LAN_RUN",
                                         "HDMI_HPD_N", "CAM_GPIO0", "CAM_GPIO1",  "PWR_LOW_N"};
constexpr const char* kPi3BPlus[] = {
    "ID_SDA",     "ID_SCL",       "SDA1",       "SCL1",       "GPIO_GCLK", "GPIO5",    "GPIO6",
    "SPI_CE1_N",  "SPI_CE0_N",    "SPI_MISO",   "SPI_MOSI",   "SPI_SCLK",  "GPIO12",   "GPIO13",
    "TXD1",       "RXD1",         "GPIO16",     "GPIO17",     "GPIO18",    "GPIO19",   "GPIO20",
    "GPIO21",     "GPIO22",       "GPIO23",     "GPIO24",     "GPIO25",    "GPIO26",   "GPIO27",
    "HDMI_HPD_N", "STATUS_LED_G", "CTS0",       "RTS0",       "TXD0",      "RXD0",     "SD1_CLK",
    "SD1_CMD",    "SD1_DATA0",    "SD1_DATA1",  "SD1_DATA2",  "SD1_DATA3", "PWM0_OUT", "PWM1_OUT",
    "ETH_CLK",    "WIFI_CLK",     "SDA0",       "SCL0",       "SMPS_SCL",  "SMPS_SDA", "SD_CLK_R",
    "SD_CMD_R",   "SD_DATA0_R",   "SD_DATA1_R", "SD_DATA2_R", "SD_DATA3_R"};
constexpr const char* kPi3BPlusExpander[] = {"BT_ON", "WL_ON",     "PWR_LED_R", "LAN_RUN",
                                             "",      "CAM_GPIO0", "CAM_GPIO1", ""};
constexpr const char* kZero2W[] = {
    "ID_SDA",     "ID_SCL",       "SDA1",       "SCL1",       "GPIO_GCLK", "GPIO5",     "GPIO6",
    "SPI_CE1_N",  "SPI_CE0_N",    "SPI_MISO",   "SPI_MOSI",   "SPI_SCLK",  "GPIO12",    "GPIO13",
    "TXD0",       "RXD0",         "GPIO16",     "GPIO17",     "GPIO18",    "GPIO19",    "GPIO20",
    "GPIO21",     "GPIO22",       "GPIO23",     "GPIO24",     "GPIO25",    "GPIO26",    "GPIO27",
    "HDMI_HPD_N", "STATUS_LED_N", "NC",         "NC",         "NC",        "NC",        "NC",
    "NC",         "NC",           "NC",         "NC",         "NC",        "CAM_GPIO0", "WL_ON",
    "BT_ON",      "WIFI_CLK",     "SDA0",       "SCL0",       "SMPS_SCL",  "SMPS_SDA",  "SD_CLK_R",
    "SD_CMD_R",   "SD_DATA0_R",   "SD_DATA1_R", "SD_DATA2_R", "SD_DATA3_R"};
constexpr const char* kPi4B[] = {"ID_SDA",
                                 "ID_SCL",
                                 "SDA1",
                                 "SCL1",
                                 "GPIO_GCLK",
                                 "GPIO5",
                                 "GPIO6",
                                 "SPI_CE1_N",
                                 "SPI_CE0_N",
                                 "SPI_MISO",
                                 "SPI_MOSI",
                                 "SPI_SCLK",
                                 "GPIO12",
                                 "GPIO13",
                                 "TXD1",
                                 "RXD1",
                                 "GPIO16",
                                 "GPIO17",
                                 "GPIO18",
                                 "GPIO19",
                                 "GPIO20",
                                 "GPIO21",
                                 "GPIO22",
                                 "GPIO23",
                                 "GPIO24",
                                 "GPIO25",
                                 "GPIO26",
                                 "GPIO27",
                                 "RGMII_MDIO",
                                 "RGMIO_MDC",
                                 "CTS0",
                                 "RTS0",
                                 "TXD0",
                                 "RXD0",
                                 "SD1_CLK",
                                 "SD1_CMD",
                                 "SD1_DATA0",
                                 "SD1_DATA1",
                                 "SD1_DATA2",
                                 "SD1_DATA3",
                                 "PWM0_MISO",
                                 "PWM1_MOSI",
                                 "STATUS_LED_G_CLK",
                                 "SPIFLASH_CE_N",
                                 "SDA0",
                                 "SCL0",
                                 "RGMII_RXCLK",
                                 "RGMII_RXCTL",
                                 "RGMII_RXD0",
                                 "RGMII_RXD1",
                                 "RGMII_RXD2",
                                 "RGMII_RXD3",
                                 "RGMII_TXCLK",
                                 "RGMII_TXCTL",
                                 "RGMII_TXD0",
                                 "RGMII_TXD1",
                                 "RGMII_TXD2",
                                 "RGMII_TXD3"};
constexpr const char* kPi4BExpander[] = {"BT_ON",         "WL_ON",    "PWR_LED_OFF", "GLOBAL_RESET",
                                         "VDD_SD_IO_SEL", "CAM_GPIO", "SD_PWR_ON",   ""};

// Constant tables: a board may be made before this file's dynamic initialisers run.
template <size_t N>
std::vector<std::string> list(const char* const (&names)[N]) {
  // The range constructor turns each of the N pointers into a std::string. N comes from the array
  // type, so the vector's length always equals the table's.
  return {names, names + N};
}

// The first 28 lines as the Pi 5 family's I/O chip names them; the on-board lines above
// are left unnamed.
std::vector<std::string> rp1_names() {
  std::vector<std::string> names = {"ID_SDA", "ID_SCL"};
  for (int gpio = 2; gpio < 28; ++gpio) names.push_back("GPIO" + std::to_string(gpio));
  names.resize(54);
  return names;
}

// Finds the first occurrence of key, then the ": " after it, and returns what follows up to the
// next newline. For example, "Revision\t: a01041\n" with key "Revision\t" gives "a01041". Nothing
// is trimmed, so trailing spaces stay part of the word and would break an exact lookup.
std::string word_after(const std::string& text, const std::string& key) {
  const auto line = text.find(key);
  // When the key is absent the result is an empty string, which matches no revision in
  // by_revision.
  if (line == std::string::npos) return {};
  const auto start = text.find(": ", line) + 2;
  // If no newline follows, find gives npos and substr clamps the count to the text's end, so a
  // value on an unterminated last line is still returned whole.
  return text.substr(start, text.find('\n', start) - start);
}

}  // namespace

// The device tree wins over the revision code. A board found in neither table gets empty soc and
// expander lists, so all its lines are unnamed.
ChipLineNames gpio_line_names(const BoardFiles& files) {
  // The static maps are built once, on the first call, and C++ makes that initialisation
  // thread-safe. The three RP1 keys each get their own copy of rp1_names' result. An empty
  // expander list marks a board without an expander chip.
  static const std::map<std::string, ChipLineNames> by_compatible = {
      {"raspberrypi,2-model-b", {list(kPi2B), {}}},
      {"raspberrypi,3-model-b", {list(kPi3B), list(kPi3BExpander)}},
      {"raspberrypi,3-model-b-plus", {list(kPi3BPlus), list(kPi3BPlusExpander)}},
      {"raspberrypi,model-zero-2-w", {list(kZero2W), {}}},
      {"raspberrypi,4-model-b", {list(kPi4B), list(kPi4BExpander)}},
      {"raspberrypi,5-model-b", {rp1_names(), {}}},
      {"raspberrypi,5-compute-module", {rp1_names(), {}}},
      {"raspberrypi,500", {rp1_names(), {}}},
  };
  // Boards without a device tree of their own go by their revision code.
  static const std::map<std::string, ChipLineNames> by_revision = {
      {"0002", {list(kPi1B), {}}}, {"000e", {list(kPi1BRev2), {}}}, {"0010", {list(kPi1BPlus), {}}},
      {"0011", {list(kCm1), {}}},  {"900092", {list(kZero), {}}},   {"a01041", {list(kPi2B), {}}},
  };
  if (auto it = files.device_tree.find("compatible"); it != files.device_tree.end()) {
    // The compatible property is a sequence of NUL-separated strings, and only the part before the
    // first NUL is looked up. A value with no NUL is used whole.
    const std::string first = it->second.substr(0, it->second.find('\0'));
    // Returns a copy of the stored lists, so callers cannot change the table.
    if (auto names = by_compatible.find(first); names != by_compatible.end()) return names->second;
  }
  // Reached when there is no compatible property or its first string is not in by_compatible. The
  // revision must match a key exactly, character for character.
  auto names = by_revision.find(word_after(files.cpuinfo, "Revision\t"));
  return names == by_revision.end() ? ChipLineNames{} : names->second;
}

}  // namespace pinwork::sim
