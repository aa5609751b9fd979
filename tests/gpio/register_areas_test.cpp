/*
 * Tests the mapped register areas on simulated boards. It checks where the GPIO, PWM and clock
 * pages sit, the highest index each area accepts, writes that combine with the stored word, and
 * the index and mask arithmetic for pins. It also checks what happens after a close, after a
 * failed mapping and on an unsupported board: every access is refused with one log line per
 * attempt, returns zero and stores nothing. Further tests show that mapping again and closing
 * twice open or close no descriptor beyond the library's own. The simulator's failure switches are
 * set per test and cleared in TearDown.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "support/capture.hpp"

namespace pinwork {
namespace {

using testing_support::capture;
using testing_support::log_texts;

// Lists the process's open descriptor numbers. The list includes the one the iteration itself
// holds, the same on every call, so the tests compare counts or numbers and never exact sets.
std::vector<int> open_descriptors() {
  std::vector<int> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    fds.push_back(std::stoi(entry.path().filename().string()));
  return fds;
}

class RegisterAreas : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::restart("pi2b")); }
  // Cleared even when a test stops at a failed ASSERT, so no failure switch leaks into the next
  // test.
  void TearDown() override {
    sim::fail_mapping(sim::Area::gpio, false);
    sim::fail_mapping(sim::Area::pwm, false);
    sim::fail_mapping(sim::Area::clock, false);
    sim::fail_dev_mem(false);
    sim::refuse_dev_mem(false);
  }
};

TEST_F(RegisterAreas, PagesSitAtTheBoardsPeripheralBase) {
  struct Case {
    const char* board;
    uint32_t gpio, pwm, clock;
  };
  for (const Case& c :
       {Case{"pi2b", 0x3F200, 0x3F20C, 0x3F101}, Case{"pi1b-rev1", 0x20200, 0x2020C, 0x20101}}) {
    SCOPED_TRACE(c.board);
    ASSERT_TRUE(sim::restart(c.board));
    EXPECT_EQ(sim::register_page(sim::Area::gpio), c.gpio);
    EXPECT_EQ(sim::register_page(sim::Area::pwm), c.pwm);
    EXPECT_EQ(sim::register_page(sim::Area::clock), c.clock);
    // The library reached these pages: what it stores, the board holds.
    gpio_reg_write(25, 0x00ABCDEF, false, false);
    pwm_reg_write(8, 777);
    clk_reg_write(39, 0x5A000123);
    EXPECT_EQ(sim::register_word(sim::Area::gpio, 25), 0x00ABCDEFu);
    EXPECT_EQ(sim::register_word(sim::Area::pwm, 8), 777u);
    EXPECT_EQ(sim::register_word(sim::Area::clock, 39), 0x5A000123u);
  }
}

TEST_F(RegisterAreas, IndexValidationAcceptsTheLastWordAndRefusesTheNext) {
  struct Case {
    bool (*valid)(uint32_t);
    const char* name;
    uint32_t last;
  };
  // The last index per area is 41 for GPIO, 9 for PWM and 41 for clock. Each case then tries one
  // past it and UINT32_MAX, which the message prints as 4294967295.
  for (const Case& c : {Case{valid_gpio_regidx, "valid_gpio_regidx", 41},
                        Case{valid_pwm_regidx, "valid_pwm_regidx", 9},
                        Case{valid_clk_regidx, "valid_clk_regidx", 41}}) {
    SCOPED_TRACE(c.name);
    auto accepted = capture([&] { EXPECT_TRUE(c.valid(c.last)); });
    EXPECT_EQ(accepted.err, "");
    for (uint32_t refused : {c.last + 1, static_cast<uint32_t>(-1)}) {
      auto output = capture([&] { EXPECT_FALSE(c.valid(refused)); });
      EXPECT_EQ(
          log_texts(output.err),
          std::vector<std::string>{std::string(c.name) + ": not initialized or regidx not valid: " +
                                   std::to_string(refused)});
    }
  }
}

TEST_F(RegisterAreas, RefusedIndexesReadZeroAndWriteNothing) {
  // A valid write beside the refused ones, to show that they do not disturb it.
  gpio_reg_write(41, 0x1234, false, false);
  auto output = capture([] {
    gpio_reg_write(42, 0xFFFFFFFF, false, false);
    pwm_reg_write(10, 5);
    clk_reg_write(42, 0x5A000001);
    EXPECT_EQ(gpio_reg_read(42), 0u);
    EXPECT_EQ(pwm_reg_read(static_cast<uint32_t>(-1)), 0u);
  });
  // Three refused writes and two refused reads, one message each.
  EXPECT_EQ(log_texts(output.err).size(), 5u);
  EXPECT_EQ(sim::register_word(sim::Area::gpio, 42), 0u);
  EXPECT_EQ(sim::register_word(sim::Area::pwm, 10), 0u);
  EXPECT_EQ(gpio_reg_read(41), 0x1234u);
}

TEST_F(RegisterAreas, ModifyingWriteCombinesWithTheCurrentWord) {
  // Each of the ten 3-bit fields of word 1 holds 001.
  gpio_reg_write(1, 0x09249249, false, false);  // GPIO 10 to 19 all outputs
  // With both flags set, the value is ANDed into the stored word. ~0x00E00000 clears bits 21 to
  // 23, the field of GPIO17 ((17 − 10) × 3 = 21), and 0x09249249 becomes 0x09049249.
  gpio_reg_write(1, ~gpio_fsel_mask(17, 0), true, true);
  EXPECT_EQ(gpio_reg_read(1), 0x09049249u);
  // With only the last flag set, the value is ORed in: 2 << 21 = 0x00400000 gives 0x09449249.
  gpio_reg_write(1, gpio_fsel_mask(17, 2), false, true);
  EXPECT_EQ(gpio_reg_read(1), 0x09449249u);
}

TEST_F(RegisterAreas, PositionArithmetic) {
  struct Case {
    uint32_t first;
    int32_t gpio;
    uint32_t index, mask;
  };
  // With first 0, the result is function select arithmetic: word gpio / 10, mask 7 << (gpio % 10)
  // × 3, e.g. 53 gives word 5 and 7 << 9 = 0xE00. Otherwise it is first + gpio / 32 with bit gpio
  // % 32, e.g. 38 and 32 give word 39, bit 0.
  for (const Case& c :
       {Case{7, 17, 7, 0x00020000}, Case{0, 17, 1, 0x00E00000}, Case{13, 40, 14, 0x00000100},
        Case{0, 53, 5, 0x00000E00}, Case{38, 31, 38, 0x80000000}, Case{38, 32, 39, 0x00000001}}) {
    // Preset to 99 so that an output left unwritten shows up.
    uint32_t index = 99, mask = 99;
    gpio_reg_index(c.first, c.gpio, index, mask);
    EXPECT_EQ(index, c.index) << c.first << "/" << c.gpio;
    EXPECT_EQ(mask, c.mask) << c.first << "/" << c.gpio;
  }
  // Code 0 yields the whole 3-bit field mask; other codes yield the code shifted into the field,
  // e.g. 2 << 24 for GPIO18.
  EXPECT_EQ(gpio_fsel_mask(17, 0), 0x00E00000u);
  EXPECT_EQ(gpio_fsel_mask(17, 1), 0x00200000u);
  EXPECT_EQ(gpio_fsel_mask(18, 2), 0x02000000u);
}

TEST_F(RegisterAreas, UnmappedAreasRefuseEveryAccess) {
  gpio_set_OUTPUT(17);
  rpi_mmap_close();
  auto output = capture([] {
    EXPECT_EQ(gpio_reg_read(0), 0u);
    EXPECT_EQ(pwm_reg_read(0), 0u);
    EXPECT_EQ(clk_reg_read(40), 0u);
    // A set-word write for pin 17; the pin stays low because the write is refused.
    gpio_reg_write(7, 1u << 17, false, false);
  });
  EXPECT_EQ(
      log_texts(output.err),
      (std::vector<std::string>{"valid_gpio_regidx: not initialized or regidx not valid: 0",
                                "valid_pwm_regidx: not initialized or regidx not valid: 0",
                                "valid_clk_regidx: not initialized or regidx not valid: 40",
                                "valid_gpio_regidx: not initialized or regidx not valid: 7"}));
  EXPECT_FALSE(sim::pin_level(17));
}

// The start maps, and a program may map again: the second call keeps what the first
// mapped and opens nothing more.
TEST_F(RegisterAreas, MappingTwiceKeepsTheFirstMapping) {
  for (bool root : {true, false}) {
    SCOPED_TRACE(root ? "/dev/mem" : "/dev/gpiomem");
    // Without /dev/mem, the start maps GPIO from /dev/gpiomem and leaves PWM unmapped, so the PWM
    // index is accepted silently only when root.
    sim::refuse_dev_mem(!root);
    capture([] { ASSERT_TRUE(sim::restart("pi2b")); });
    const size_t descriptors = open_descriptors().size();
    // The second init returns 0, logs nothing and adds no descriptor.
    EXPECT_TRUE(capture([] { EXPECT_EQ(rpi_mmap_init(), 0); }).err.empty());
    EXPECT_EQ(open_descriptors().size(), descriptors);
    EXPECT_TRUE(valid_gpio_regidx(0));
    EXPECT_EQ(capture([] { valid_pwm_regidx(0); }).err.empty(), root);
    gpio_set_OUTPUT(17);
    gpio_write_pin(17, true);
    EXPECT_TRUE(sim::pin_level(17));
  }
}

TEST_F(RegisterAreas, CloseReportsSuccessAlsoWithoutAMapping) {
  rpi_mmap_close();
  LOG_SetLevel(LOG_INFO);
  auto output = capture([] { rpi_mmap_close(); });
  LOG_RestoreLevel();
  EXPECT_EQ(log_texts(output.err), std::vector<std::string>{"rpi_mmap_close, successful 0"});
}

TEST_F(RegisterAreas, ClosingTwiceLeavesOtherDescriptorsAlone) {
  rpi_mmap_close();
  int fds[2];
  // The pipe likely takes the number that /dev/mem had, so a close that still used that number
  // would shut the pipe.
  ASSERT_EQ(pipe(fds), 0);  // likely takes the number /dev/mem had
  rpi_mmap_close();
  EXPECT_NE(fcntl(fds[0], F_GETFD), -1);
  EXPECT_NE(fcntl(fds[1], F_GETFD), -1);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(RegisterAreas, FailedMappingAtStartLeavesEveryAreaUnmapped) {
  // Taken while the start's mapping is open, so highest covers the number /dev/mem held.
  const auto with_dev_mem = open_descriptors();
  const int highest = *std::max_element(with_dev_mem.begin(), with_dev_mem.end());
  // A start that never opened /dev/mem gives the descriptors a failed start leaves open.
  sim::fail_dev_mem(true);
  capture([] { sim::restart("pi2b"); });
  const size_t without_dev_mem = open_descriptors().size();
  sim::fail_dev_mem(false);
  for (sim::Area failing : {sim::Area::gpio, sim::Area::pwm, sim::Area::clock}) {
    sim::fail_mapping(failing, true);
    auto output = capture([] { sim::restart("pi2b"); });
    // The same two lines whichever area fails, so the whole start is abandoned, not only that
    // area.
    EXPECT_EQ(log_texts(output.err),
              (std::vector<std::string>{"rpi_mmap_init, mmap fpgeterrno: 22 result: -2",
                                        "gpio_start: can not be initialize Map Areas"}));
    auto refused = capture([] {
      EXPECT_FALSE(valid_gpio_regidx(0));
      EXPECT_FALSE(valid_pwm_regidx(0));
      EXPECT_FALSE(valid_clk_regidx(40));
    });
    EXPECT_EQ(log_texts(refused.err).size(), 3u);
    // The failed start closed /dev/mem: as many descriptors as a start that never opened it.
    EXPECT_EQ(open_descriptors().size(), without_dev_mem) << "/dev/mem is closed";
    sim::fail_mapping(failing, false);
  }
  // The descriptor is forgotten too: a later close leaves alone what took its number.
  // Numbers go lowest first, so these take every free one /dev/mem may have had.
  std::vector<int> fillers;
  do {
    fillers.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_GE(fillers.back(), 0);
  } while (fillers.back() < highest);
  rpi_mmap_close();
  for (int fd : fillers) EXPECT_NE(fcntl(fd, F_GETFD), -1) << fd;
  for (int fd : fillers) close(fd);
}

TEST_F(RegisterAreas, MissingDevMemIsTheOpenFailure) {
  sim::fail_dev_mem(true);
  rpi_mmap_close();
  auto output = capture([] { EXPECT_EQ(rpi_mmap_init(), -1); });
  EXPECT_EQ(log_texts(output.err),
            std::vector<std::string>{
                "rpi_mmap_init, can not open /dev/mem on target CPU arm, result: -1"});
  sim::fail_dev_mem(false);
  // Once the device is back, a fresh init maps again.
  EXPECT_EQ(rpi_mmap_init(), 0);
}

TEST_F(RegisterAreas, UnsupportedMachineMapsNothing) {
  auto output = capture([] { sim::restart("bcm2835"); });
  EXPECT_EQ(log_texts(output.err),
            std::vector<std::string>{"pinwork: not running on supported rpi HW"});
  // The unsupported board mapped nothing, so even a valid GPIO index is refused with a log line.
  EXPECT_EQ(capture([] { EXPECT_EQ(gpio_reg_read(13), 0u); }).err.empty(), false);
}

// Every word of the three pages, to show that nothing was stored.
std::vector<uint32_t> all_words() {
  std::vector<uint32_t> words;
  for (uint32_t i = 0; i <= 41; ++i) words.push_back(sim::register_word(sim::Area::gpio, i));
  for (uint32_t i = 0; i <= 9; ++i) words.push_back(sim::register_word(sim::Area::pwm, i));
  for (uint32_t i = 40; i <= 41; ++i) words.push_back(sim::register_word(sim::Area::clock, i));
  return words;
}

TEST_F(RegisterAreas, EveryOperationOnUnmappedAreasGivesItsMessagesOnly) {
  struct State {
    const char* name;
    std::function<void()> reach;
  };
  const State states[] = {
      {"after the close", [] { rpi_mmap_close(); }},
      {"after a failed mapping",  // the GPIO page was mapped before the PWM page failed
       [] {
         sim::fail_mapping(sim::Area::pwm, true);
         capture([] { sim::restart("pi2b"); });
       }},
      {"on an unsupported board", [] { capture([] { sim::restart("bcm2835"); }); }},
  };
  // The expected message for a refused GPIO word. Each Op lists one per attempted access, so
  // gpio_set_OUTPUT, which touches word 1 twice, expects two.
  auto gpio = [](int index) {
    return "valid_gpio_regidx: not initialized or regidx not valid: " + std::to_string(index);
  };
  using Texts = std::vector<std::string>;
  struct Op {
    const char* name;
    std::function<void()> call;
    Texts messages;
    // For messages that name a board's own pin, asked once the board is there.
    std::function<Texts()> board_messages = nullptr;
  };
  const Op ops[] = {
      {"gpio_reg_read", [] { EXPECT_EQ(gpio_reg_read(13), 0u); }, {gpio(13)}},
      {"gpio_reg_write", [] { gpio_reg_write(41, 1, false, true); }, {gpio(41)}},
      {"pwm_reg_read",
       [] { EXPECT_EQ(pwm_reg_read(4), 0u); },
       {"valid_pwm_regidx: not initialized or regidx not valid: 4"}},
      {"pwm_reg_write",
       [] { pwm_reg_write(5, 7); },
       {"valid_pwm_regidx: not initialized or regidx not valid: 5"}},
      {"clk_reg_read",
       [] { EXPECT_EQ(clk_reg_read(40), 0u); },
       {"valid_clk_regidx: not initialized or regidx not valid: 40"}},
      {"clk_reg_write",
       [] { clk_reg_write(41, 0x5A001000); },
       {"valid_clk_regidx: not initialized or regidx not valid: 41"}},
      {"gpio_get_FSEL", [] { EXPECT_EQ(gpio_get_FSEL(17), 0); }, {gpio(1)}},
      {"gpio_set_INPUT", [] { gpio_set_INPUT(17); }, {gpio(1)}},
      {"gpio_set_OUTPUT", [] { gpio_set_OUTPUT(17); }, {gpio(1), gpio(1)}},
      {"gpio_set_ALT", [] { gpio_set_ALT(17, 0); }, {gpio(1), gpio(1)}},
      {"gpio_set_PINMODE", [] { gpio_set_PINMODE(18, PWMHW); }, {gpio(1), gpio(1)}},
      {"gpio_write_pin", [] { gpio_write_pin(40, true); }, {gpio(8)}},
      {"gpio_read_pin", [] { EXPECT_FALSE(gpio_read_pin(17)); }, {gpio(13)}},
      {"gpio_set_regbit", [] { gpio_set_regbit(25, 17, false, true); }, {gpio(25)}},
      {"gpio_set_PULLUPORDOWN",
       [] { gpio_set_PULLUP(17, true); },
       {gpio(37), gpio(38), gpio(37), gpio(38)}},
      {"gpio_set_edge_rising", [] { gpio_set_edge_rising(17, true); }, {gpio(19)}},
      {"gpio_set_edge_falling", [] { gpio_set_edge_falling(17, false); }, {gpio(22)}},
      {"hdrpin_write", [] { hdrpin_write(11, false); }, {gpio(10)}},
      {"hdrpin_read", [] { EXPECT_FALSE(hdrpin_read(11)); }, {gpio(13)}},
      {"LED_Status",
       [] { LED_Status(true); },
       {},
       [gpio] { return Texts{gpio(7 + rpi_status_led() / 32)}; }},  // GPSET word of the LED
      {"GPIO_Setup",
       [] {
         GPIO_struct_t s;
         GPIO_SetStruct(s, OUTPUT, 1, 17, "out", 0);
         // Expected to return true even with the area unmapped; only the two refused accesses show
         // up in the log.
         EXPECT_TRUE(GPIO_Setup(s));
       },
       {gpio(1), gpio(1)}},
      {"GPIO_Switch",
       [] {
         GPIO_struct_t s;
         GPIO_SetStruct(s, OUTPUT, 1, 17, "out", 0);
         GPIO_Switch(s, true);
         // The refused switch leaves the descriptor's State false.
         EXPECT_FALSE(s.State);
       },
       {"GPIO_Switch: GPIO area not mapped, GPIO17"}},
  };
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    ASSERT_TRUE(sim::restart("pi2b"));
    state.reach();
    // Cleared so that the next state's restart maps normally; the words below come straight from
    // the simulator.
    sim::fail_mapping(sim::Area::pwm, false);
    // Snapshot taken in the reached state, so later comparisons show that no operation stored
    // anything.
    const auto words = all_words();
    sim::clear_edges();
    for (const Op& op : ops) {
      auto output = capture(op.call);
      // board_messages is called only now, after the state is reached, because the LED's pin and
      // so its set word depend on the board.
      EXPECT_EQ(log_texts(output.err), op.board_messages ? op.board_messages() : op.messages)
          << op.name;
      EXPECT_EQ(output.out, "") << op.name;
    }
    EXPECT_EQ(all_words(), words);
    // No operation may make an edge on any pin.
    EXPECT_TRUE(sim::edges().empty());
  }
}

}  // namespace
}  // namespace pinwork
