#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <regex>

#include "support/text_lines.hpp"

namespace pinwork {
namespace {

using testing_support::kLogStamp;
const std::string kUnsupported = "pinwork: not running on supported rpi HW";

class TodaysBoards : public ::testing::Test {
 protected:
  void TearDown() override {
    sim::refuse_dev_mem(false);
    sim::restart("pi2b");
  }

  static std::string restart_with(const sim::BoardFiles& files) {
    ::testing::internal::CaptureStderr();
    sim::restart(files);
    return ::testing::internal::GetCapturedStderr();
  }
  static std::string restart_with(const std::string& name) {
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(sim::restart(name)) << name;
    return ::testing::internal::GetCapturedStderr();
  }
  static sim::BoardFiles files_of(const std::string& name) {
    sim::BoardFiles files;
    EXPECT_TRUE(sim::board_files(name, files)) << name;
    return files;
  }
  static bool logged_once(const std::string& err, const std::string& level,
                          const std::string& text) {
    return std::regex_match(
        err, std::regex(kLogStamp + " " + level + " " +
                        std::regex_replace(text, std::regex(R"([().+*?\[\]])"), R"(\$&)") + "\n"));
  }
};

struct TodayCase {
  const char* name;
  const char* model;
  const char* soc;
  uint32_t memory_mb;
  uint8_t hdrpins;
  int32_t status_led;
};

TEST_F(TodaysBoards, IdentifiedFromTheirOwnFiles) {
  const TodayCase boards[] = {
      {"pi3b", "Raspberry Pi 3 Model B Rev 1.2", "BCM2837", 1024, 40, -1},
      {"pi3bplus", "Raspberry Pi 3 Model B Plus Rev 1.3", "BCM2837", 1024, 40, 29},
      {"pi4b", "Raspberry Pi 4 Model B Rev 1.4", "BCM2711", 4096, 40, 42},
      {"zero2w", "Raspberry Pi Zero 2 W Rev 1.0", "BCM2837", 512, 40, 29},
      {"pi2b-current", "Raspberry Pi 2 Model B Rev 1.1", "BCM2836", 1024, 40, 47},
      {"pi2b", "Raspberry Pi 2B", "BCM2836", 1024, 40, 47},
      {"pi1b", "Raspberry Pi B", "BCM2835", 512, 26, 16},
  };
  for (const auto& b : boards) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(restart_with(b.name), "");
    EXPECT_TRUE(board_supported());
    EXPECT_EQ(rpi_model(), b.model);
    EXPECT_EQ(rpi_soc(), b.soc);
    EXPECT_EQ(rpi_memory_mb(), b.memory_mb);
    EXPECT_EQ(rpi_hdrpins(), b.hdrpins);
    EXPECT_EQ(rpi_status_led(), b.status_led);
    EXPECT_EQ(rpi_hdrrev(), 2);
    EXPECT_EQ(rpi_i2c_bus(1), 1);
    // The connector of a 40-pin board translates as the Pi 2's does.
    EXPECT_EQ(hdrpin_to_gpio(12), 18);
    EXPECT_EQ(sim::register_page(sim::Area::gpio),
              static_cast<uint32_t>(peripheral_base_page()) + 0x200);
    EXPECT_TRUE(valid_gpio_regidx(0)) << "registers mapped";
  }
}

struct CodeCase {
  const char* revision;
  const char* text;
  const char* soc;
  uint8_t hdrpins;
  int32_t status_led;
};

// Codes outside the table that decode to a known board get a composed text of its shape.
TEST_F(TodaysBoards, DecodedRevisionCodes) {
  const CodeCase codes[] = {
      {"a01040", "rev0;1GB;2B;a01040;40", "BCM2836", 40, 47},
      {"a22042", "rev2;1GB;2B;a22042;40", "BCM2837", 40, 47},
      {"a22082", "rev2;1GB;3B;a22082;40", "BCM2837", 40, -1},
      {"9000c1", "rev1;512MB;Zero W;9000c1;40", "BCM2835", 40, 47},
      {"a020a0", "rev0;1GB;CM3;a020a0;0", "BCM2837", 0, -1},
      {"9020e0", "rev0;512MB;3A+;9020e0;40", "BCM2837", 40, 29},
      {"d03114", "rev4;8GB;4B;d03114;40", "BCM2711", 40, 42},
      {"c03130", "rev0;4GB;400;c03130;40", "BCM2711", 40, -1},
      {"b03140", "rev0;2GB;CM4;b03140;0", "BCM2711", 0, 42},
  };
  for (const auto& c : codes) {
    SCOPED_TRACE(c.revision);
    EXPECT_EQ(restart_with(std::string("custom:BCM2835:") + c.revision), "");
    EXPECT_EQ(rpi_rev(), c.text);
    EXPECT_EQ(rpi_soc(), c.soc);
    EXPECT_EQ(rpi_hdrpins(), c.hdrpins);
    EXPECT_EQ(rpi_status_led(), c.status_led);
    EXPECT_EQ(rpi_hdrrev(), 2);
    EXPECT_TRUE(board_supported());
  }
}

TEST_F(TodaysBoards, Pi5FamilyIsDrivenThroughRp1) {
  for (const char* name : {"pi5", "pi5-early", "cm5", "pi500"}) {
    SCOPED_TRACE(name);
    const std::string err = restart_with(name);
    EXPECT_EQ(err.find("ERR"), std::string::npos) << err;
    EXPECT_TRUE(board_supported());
    EXPECT_EQ(rpi_soc(), "BCM2712");
    EXPECT_EQ(rpi_mmap_init(), 0);
    // The mapping is RP1's window: its last word is a valid index, past any BCM block's.
    EXPECT_TRUE(valid_gpio_regidx(0x30000 / 4 - 1));
  }
  EXPECT_EQ(rpi_model(), "Raspberry Pi 500 Rev 1.0");
  // A Hardware line of the 2015 chips does not make it a BCM283x.
  sim::BoardFiles files = files_of("pi5");
  files.cpuinfo += "Hardware\t: BCM2709\n";
  restart_with(files);
  EXPECT_TRUE(board_supported());
  EXPECT_EQ(rpi_soc(), "BCM2712");
  EXPECT_TRUE(valid_gpio_regidx(0x30000 / 4 - 1));
  // Every code naming the Pi 5's processor is one of the family, whatever its type.
  for (const char* code : {"d04180", "d04190", "d041a0", "d041f0", "c04114"}) {
    SCOPED_TRACE(code);
    restart_with(std::string("custom:BCM2835:") + code);
    EXPECT_TRUE(board_supported());
    EXPECT_EQ(rpi_soc(), "BCM2712");
  }
}

// What Debian's kernels show without the firmware's help: the emulated Pi 2 (Revision
// 0000, BCM2835) and the 64-bit Pi 3 (no Hardware or Revision line, no system node).
TEST_F(TodaysBoards, KnownByTheDeviceTreeAlone) {
  sim::BoardFiles pi2 = files_of("pi2b-current");
  pi2.cpuinfo =
      std::regex_replace(pi2.cpuinfo, std::regex("Revision\t: a01041"), "Revision\t: 0000");
  pi2.device_tree.erase("system/linux,revision");
  pi2.device_tree["model"] = std::string("Raspberry Pi 2 Model B\0", 23);
  EXPECT_EQ(restart_with(pi2), "");
  EXPECT_TRUE(board_supported());
  EXPECT_EQ(rpi_rev(), "0000");
  EXPECT_EQ(rpi_soc(), "BCM2836");
  EXPECT_EQ(rpi_model(), "Raspberry Pi 2 Model B");
  EXPECT_EQ(rpi_hdrrev(), 2);
  EXPECT_EQ(rpi_status_led(), 47);
  EXPECT_EQ(peripheral_base_page(), 0x3F000);

  sim::BoardFiles pi3 = files_of("pi3b");
  pi3.device_tree.erase("system/linux,revision");
  EXPECT_EQ(restart_with(pi3), "");
  EXPECT_TRUE(board_supported());
  EXPECT_EQ(rpi_hw(), "");
  EXPECT_EQ(rpi_rev(), "");
  EXPECT_EQ(rpi_soc(), "BCM2837");
  EXPECT_EQ(rpi_memory_mb(), 1024u) << "from the memory node";
  EXPECT_EQ(rpi_status_led(), -1);
}

std::string cells(std::initializer_list<uint32_t> values) {
  std::string bytes;
  for (uint32_t value : values)
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift & 0xFF);
  return bytes;
}

// Without a revision code the memory node tells the memory: the regions the firmware left
// to the processor, rounded up past the graphics share.
TEST_F(TodaysBoards, MemoryFromTheDeviceTreesMemoryNode) {
  struct Case {
    const char* title;
    std::string address_cells, size_cells, reg;
    uint32_t memory_mb;
  };
  const Case cases[] = {
      {"a Pi 3's 960 MB", cells({1}), cells({1}), cells({0, 0x3C000000}), 1024},
      {"a Pi 4's two regions, two address cells", cells({2}), cells({1}),
       cells({0, 0, 0x3B400000, 0, 0x40000000, 0xBC000000}), 4096},
      {"two size cells", cells({2}), cells({2}), cells({0, 0, 1, 0}), 4096},
      {"exactly 512 MB", cells({1}), cells({1}), cells({0, 0x20000000}), 512},
      {"no size cells in the root", cells({1}), std::string(), cells({0, 0x1F000000}), 512},
      {"reg cut short", cells({1}), cells({1}), cells({0, 0x3C000000}).substr(0, 6), 0},
      {"a region of no size", cells({1}), cells({1}), cells({0, 0}), 0},
      {"past a terabyte", cells({1}), cells({2}), cells({0, 0x100000, 0}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    sim::BoardFiles pi3 = files_of("pi3b");
    pi3.device_tree.erase("system/linux,revision");
    pi3.device_tree["#address-cells"] = c.address_cells;
    if (c.size_cells.empty())
      pi3.device_tree.erase("#size-cells");
    else
      pi3.device_tree["#size-cells"] = c.size_cells;
    pi3.device_tree["memory@0/reg"] = c.reg;
    EXPECT_EQ(restart_with(pi3), "");
    EXPECT_EQ(rpi_memory_mb(), c.memory_mb);
  }
}

struct TreeCase {
  const char* title;
  const char* property;
  std::string bytes;  // empty: the property is removed
  bool supported;
  const char* soc;
  int32_t base_page;
};

// Bad device-tree files fall back to the next source, or to the unsupported line; none
// reaches a register at a wrong address.
TEST_F(TodaysBoards, BadDeviceTreeFiles) {
  const std::string none;
  const TreeCase cases[] = {
      {"linux,revision of 0", "system/linux,revision", std::string(4, '\0'), true, "BCM2837",
       0x3F000},
      {"linux,revision of 3 bytes", "system/linux,revision", std::string("\xa0\x20\x82", 3), true,
       "BCM2837", 0x3F000},
      {"linux,revision of 5 bytes", "system/linux,revision", std::string("\x00\xa0\x20\x82\x00", 5),
       true, "BCM2837", 0x3F000},
      {"compatible without NUL", "compatible", "raspberrypi,3-model-b", true, "BCM2837", 0x3F000},
      {"ranges of odd length", "soc/ranges", std::string("\x7e\0\0\0\x3f", 5), true, "BCM2837",
       0x3F000},
      {"ranges too short", "soc/ranges", std::string("\x7e\0\0\0", 4), true, "BCM2837", 0x3F000},
      {"ranges at address 0", "soc/ranges", std::string(12, '\0'), true, "BCM2837", 0x3F000},
      {"no ranges", "soc/ranges", none, true, "BCM2837", 0x3F000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    sim::BoardFiles files = files_of("pi3b");
    if (c.bytes.empty())
      files.device_tree.erase(c.property);
    else
      files.device_tree[c.property] = c.bytes;
    restart_with(files);
    EXPECT_EQ(board_supported(), c.supported);
    EXPECT_EQ(rpi_soc(), c.soc);
    EXPECT_EQ(peripheral_base_page(), c.base_page);
  }
  // Without its revision cell, a board whose compatible list is unreadable is nobody.
  sim::BoardFiles files = files_of("pi3b");
  files.device_tree.erase("system/linux,revision");
  files.device_tree["compatible"] = "raspberrypi,3-model-b";
  EXPECT_TRUE(logged_once(restart_with(files), "ERR", kUnsupported));
  // A model without its NUL is not shown; the decoded type names the board instead.
  files = files_of("pi3b");
  files.device_tree["model"] = "Raspberry Pi 3 Model B";
  restart_with(files);
  EXPECT_EQ(rpi_model(), "Raspberry Pi 3B");
}

struct RangesCase {
  const char* title;
  const char* board;
  uint32_t chip_page;  // where the simulated chip has its peripherals
  std::string ranges;
  uint32_t base_page;   // the base mapped
  const char* warning;  // empty: nothing logged
};

// The soc node's first range gives the base when the processor has it: BCM2711 has one
// below 4 GB and one above, which only two parent cells can hold. Any other base is not
// trusted: the processor's own is mapped, with a warning.
TEST_F(TodaysBoards, PeripheralBaseFromTheRanges) {
  const RangesCase cases[] = {
      {"one parent cell", "pi3b", 0x3F000, cells({0x7E000000, 0x3F000000, 0x01000000}), 0x3F000,
       ""},
      {"two parent cells, low peripherals", "pi4b", 0xFE000,
       cells({0x7E000000, 0x0, 0xFE000000, 0x01800000}), 0xFE000, ""},
      {"two parent cells, high peripherals", "pi4b", 0x47E000,
       cells({0x7E000000, 0x4, 0x7E000000, 0x01800000, 0x7C000000, 0x4, 0x7C000000, 0x02000000}),
       0x47E000, ""},
      {"another chip's base", "pi3b", 0x3F000, cells({0x7E000000, 0x20000000, 0x01000000}), 0x3F000,
       "Get_CPU_INFO_Init: peripheral base 0x20000000 of the device tree is not a BCM2837 base, "
       "using 0x3F000000"},
      {"a page nowhere", "pi4b", 0xFE000, cells({0x7E000000, 0x0, 0x12345000, 0x01800000}), 0xFE000,
       "Get_CPU_INFO_Init: peripheral base 0x12345000 of the device tree is not a BCM2711 base, "
       "using 0xFE000000"},
      {"above 4 GB, not the high base", "pi4b", 0xFE000,
       cells({0x7E000000, 0x10, 0x7C000000, 0x01800000}), 0xFE000,
       "Get_CPU_INFO_Init: peripheral base 0x107C000000 of the device tree is not a BCM2711 base, "
       "using 0xFE000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    sim::BoardFiles files = files_of(c.board);
    files.device_tree["soc/ranges"] = c.ranges;
    files.peripheral_page = c.chip_page;
    const std::string err = restart_with(files);
    if (*c.warning == '\0')
      EXPECT_EQ(err, "");
    else
      EXPECT_TRUE(logged_once(err, "WRN", c.warning)) << err;
    EXPECT_EQ(peripheral_base_page(), static_cast<int32_t>(c.base_page));
    EXPECT_EQ(sim::register_page(sim::Area::gpio), c.base_page + 0x200);
    EXPECT_TRUE(valid_gpio_regidx(0)) << "registers mapped";
  }
}

struct RevisionCase {
  const char* title;
  std::string revision;
  bool with_tree;  // the board's device tree is there to fall back on
  bool supported;
  bool logs_unknown;
};

TEST_F(TodaysBoards, BadRevisionTexts) {
  const RevisionCase cases[] = {
      {"empty", "", false, false, false},
      {"0000", "0000", false, false, false},
      {"not hexadecimal", "a0208x", false, false, false},
      {"longer than 8 digits", "1a0208200", false, false, false},
      {"bit 23, unknown type", "a020f2", false, false, true},
      {"bit 23, unknown processor", "a05082", false, false, true},
      {"empty, tree", "", true, true, false},
      {"0000, tree", "0000", true, true, false},
      {"not hexadecimal, tree", "a0208x", true, true, false},
      {"longer than 8 digits, tree", "1a0208200", true, true, false},
      // A non-zero code is the first source: an unknown one is not replaced by the tree's.
      {"bit 23, unknown type, tree", "a020f2", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    sim::BoardFiles files = files_of("pi3bplus");
    files.cpuinfo = std::regex_replace(files.cpuinfo, std::regex("Revision\t: a020d3"),
                                       "Revision\t: " + c.revision);
    if (!c.with_tree) files.device_tree.clear();
    const std::string err = restart_with(files);
    EXPECT_EQ(board_supported(), c.supported);
    EXPECT_EQ(err.find("unknown rev:") != std::string::npos, c.logs_unknown) << err;
    EXPECT_EQ(err.find(kUnsupported) != std::string::npos, !c.supported) << err;
  }
}

}  // namespace
}  // namespace pinwork
