// Wires between simulated pins: a jumper carries an output's level, its edges and its
// interrupts to the pins it joins, nets settle by their drivers or pulls, and fights
// between drivers are reported.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "bus/interrupt_fixture.hpp"
#include "support/text_lines.hpp"

namespace pinwork {
namespace {

using irqtest::eventually;
using irqtest::load;

constexpr uint32_t GPLEV0 = 13, GPEDS0 = 16;

bool register_bit(uint32_t first_word, unsigned gpio) {
  return (sim::register_word(sim::Area::gpio, first_word + gpio / 32) >> (gpio % 32)) & 1;
}

int32_t routine_result(int32_t gpio) { return gpio * 10; }

void drive_output(unsigned gpio, bool level) {
  gpio_set_OUTPUT(static_cast<int32_t>(gpio));
  gpio_write_pin(static_cast<int32_t>(gpio), level);
}

class Wire : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi2b"));
    sim::clear_edges();
  }
  void TearDown() override {
    if (!sim::active()) sim::restart("pi2b");
  }
};

TEST_F(Wire, InputFollowsTheOutputAtEitherEnd) {
  // GPIO 17 and 27 come out of reset pulled down.
  for (const auto& [out, in] : {std::pair{17u, 27u}, std::pair{27u, 17u}}) {
    SCOPED_TRACE(out);
    ASSERT_TRUE(sim::restart("pi2b"));
    ASSERT_TRUE(sim::connect(out, in));
    drive_output(out, true);
    EXPECT_TRUE(sim::pin_level(in));
    EXPECT_TRUE(register_bit(GPLEV0, in));
    EXPECT_TRUE(gpio_read_pin(static_cast<int32_t>(in)));
    gpio_write_pin(static_cast<int32_t>(out), false);
    EXPECT_FALSE(sim::pin_level(in));
    EXPECT_FALSE(gpio_read_pin(static_cast<int32_t>(in)));
    const auto edges = sim::edges(in);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_TRUE(edges[0].level);
    EXPECT_FALSE(edges[1].level);
    EXPECT_LE(edges[0].time_ns, edges[1].time_ns);
  }
}

// The interrupt on the input end is woken through the sysfs value file by a store to
// the output end, as it would be on a board with a jumper between the two pins.
TEST_F(Wire, OutputStoreFlagsEdgeAndInterruptsTheOtherEnd) {
  irqtest::CapturedStdout out;
  isr_t isr;
  ASSERT_EQ(gpio_set_int(isr, 27, routine_result, true, INPUT), 0);
  gpio_int_enable(isr);
  ASSERT_TRUE(sim::connect(17, 27));
  gpio_set_OUTPUT(17);
  gpio_write_pin(17, true);
  EXPECT_TRUE(register_bit(GPEDS0, 27));
  EXPECT_FALSE(register_bit(GPEDS0, 17));  // no edge detection enabled there
  ASSERT_TRUE(eventually([&] { return load(isr.rslt) == 270; }));
  EXPECT_EQ(load(isr.int_cnt), 1u);

  gpio_write_pin(17, false);  // falling: not watched
  sim::disconnect(17, 27);
  gpio_write_pin(17, true);  // the wire is gone
  sim::set_input(27, true);  // the pin itself still interrupts
  ASSERT_TRUE(eventually([&] { return load(isr.int_cnt_raw) == 2; }));
  gpio_int_release(isr);
  EXPECT_EQ(load(isr.int_cnt), 2u);
  const auto edges = sim::edges(27);
  ASSERT_EQ(edges.size(), 3u);
  EXPECT_EQ((std::vector<bool>{edges[0].level, edges[1].level, edges[2].level}),
            (std::vector<bool>{true, false, true}));
}

TEST_F(Wire, ChainJoinsThreePinsAndSplitsWhereAWireIsTaken) {
  ASSERT_TRUE(sim::connect(17, 22));
  ASSERT_TRUE(sim::connect(27, 22));
  drive_output(17, true);
  EXPECT_TRUE(sim::pin_level(22));
  EXPECT_TRUE(sim::pin_level(27));

  sim::disconnect(22, 17);  // either order names the wire
  EXPECT_TRUE(sim::pin_level(17));
  EXPECT_FALSE(sim::pin_level(22));
  EXPECT_FALSE(sim::pin_level(27));

  ASSERT_TRUE(sim::connect(17, 27));  // 17-27-22: 22 is on the net again through 27
  EXPECT_TRUE(sim::pin_level(22));
  ASSERT_TRUE(sim::connect(17, 27));  // a wire already there stays one wire
  sim::disconnect(17, 27);
  EXPECT_FALSE(sim::pin_level(27));
  EXPECT_FALSE(sim::pin_level(22));
}

// Three pins on one net (17-22-27); each case sets what every pin does on its own.
TEST_F(Wire, NetLevelComesFromOutputsThenOutsideDriveThenPulls) {
  enum Pull { none, down, up };
  struct PinSetup {
    Pull pull;
    int output = -1;   // level written to the pin as an output; -1: input
    int outside = -1;  // level driven from outside; -1: none
  };
  struct Case {
    const char* name;
    PinSetup pins[3];
    bool level;
    std::vector<unsigned> conflicts;
  };
  const Case cases[] = {
      {"no pull floats low", {{none}, {none}, {none}}, false, {}},
      {"one pull-up", {{up}, {none}, {none}}, true, {}},
      {"one pull-down", {{down}, {none}, {none}}, false, {}},
      {"pulls tied read low", {{up}, {down}, {none}}, false, {}},
      {"more pull-ups win", {{up}, {up}, {down}}, true, {}},
      {"outside drive beats pulls", {{down}, {up, -1, 0}, {up}}, false, {}},
      {"outside high on a pulled-down net", {{down}, {down}, {down, -1, 1}}, true, {}},
      {"output beats outside drive", {{up, 0}, {up, -1, 1}, {up}}, false, {}},
      {"outputs agreeing", {{down, 1}, {none}, {down, 1}}, true, {}},
      {"outputs fighting", {{up, 1}, {up}, {up, 0}}, false, {17, 27}},
      {"outside drives fighting", {{none, -1, 1}, {none, -1, 0}, {none}}, false, {17, 22}},
      {"an output ends an outside fight", {{none, -1, 1}, {none, 1}, {none, -1, 0}}, true, {}},
  };
  const unsigned gpios[3] = {17, 22, 27};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sim::restart("pi2b"));
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
      const auto gpio = static_cast<int32_t>(gpios[i]);
      const PinSetup& pin = c.pins[i];
      gpio_set_PULLUPORDOWN(gpio, pin.pull != none, pin.pull == up);
      if (pin.output >= 0) drive_output(gpios[i], pin.output == 1);
      if (pin.outside >= 0) sim::set_input(gpios[i], pin.outside == 1);
    }
    ASSERT_TRUE(sim::connect(17, 22));
    ASSERT_TRUE(sim::connect(22, 27));
    const std::string log = ::testing::internal::GetCapturedStderr();
    for (unsigned gpio : gpios) EXPECT_EQ(sim::pin_level(gpio), c.level) << "GPIO " << gpio;
    EXPECT_EQ(sim::wire_conflicts(), c.conflicts);
    EXPECT_EQ(log.empty(), c.conflicts.empty()) << log;
  }
}

TEST_F(Wire, FightIsLoggedWhenItStartsAndEndsWhenAnOutputLetsGo) {
  const std::regex fight_line(testing_support::kLogStamp +
                              " ERR pinwork: simulated wire conflict: high GPIO 17, low GPIO 27\n");
  drive_output(17, true);
  drive_output(27, false);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(sim::connect(17, 27));
  gpio_write_pin(27, false);  // the fight goes on: no second line
  gpio_write_pin(17, true);
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(log, fight_line)) << log;
  EXPECT_EQ(sim::wire_conflicts(), (std::vector<unsigned>{17, 27}));
  EXPECT_FALSE(sim::pin_level(17));
  EXPECT_FALSE(sim::pin_level(27));

  ::testing::internal::CaptureStderr();
  gpio_set_INPUT(27);
  EXPECT_TRUE(sim::wire_conflicts().empty());
  EXPECT_TRUE(sim::pin_level(27));
  gpio_set_OUTPUT(27);  // its latch still holds low: a new fight, a new line
  log = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(log, fight_line)) << log;

  sim::disconnect(27, 17);
  EXPECT_TRUE(sim::wire_conflicts().empty());
  EXPECT_TRUE(sim::pin_level(17));
  EXPECT_FALSE(sim::pin_level(27));
}

TEST_F(Wire, RefusesBadPinsAndIgnoresMissingWires) {
  struct Case {
    unsigned a, b;
  };
  for (const Case& c : {Case{54, 17}, Case{17, 54}, Case{17, 17}, Case{1000, 0}}) {
    SCOPED_TRACE(std::to_string(c.a) + "-" + std::to_string(c.b));
    EXPECT_FALSE(sim::connect(c.a, c.b));
  }
  EXPECT_TRUE(sim::connect(0, 53));  // the chip's first and last GPIO

  drive_output(17, true);
  sim::clear_edges();
  for (const Case& c : {Case{17, 27}, Case{17, 54}, Case{17, 17}}) sim::disconnect(c.a, c.b);
  EXPECT_TRUE(sim::edges().empty());
  EXPECT_FALSE(sim::pin_level(27));

  sim::restart_host();
  EXPECT_FALSE(sim::connect(17, 27));
  sim::disconnect(17, 27);
  EXPECT_TRUE(sim::wire_conflicts().empty());
}

TEST_F(Wire, RestartBringsABoardWithoutWires) {
  drive_output(17, true);
  drive_output(27, false);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(sim::connect(17, 27));
  ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(sim::wire_conflicts().empty());

  ASSERT_TRUE(sim::restart("pi2b"));
  EXPECT_TRUE(sim::wire_conflicts().empty());
  drive_output(17, true);
  EXPECT_FALSE(sim::pin_level(27));
}

// Stores, wiring and queries from three threads: the block's lock keeps them apart.
TEST_F(Wire, WiringWhileAnotherThreadSwitchesTheOutput) {
  gpio_set_OUTPUT(17);
  std::thread writer([] {
    for (int i = 0; i < 2000; ++i) gpio_write_pin(17, i % 2 == 0);
  });
  std::thread wiring([] {
    for (int i = 0; i < 500; ++i) {
      sim::connect(17, 27);
      sim::disconnect(17, 27);
    }
  });
  for (int i = 0; i < 500; ++i) {
    EXPECT_TRUE(sim::wire_conflicts().empty());
    sim::pin_level(27);
  }
  writer.join();
  wiring.join();
  ASSERT_TRUE(sim::connect(17, 27));
  gpio_write_pin(17, true);
  EXPECT_TRUE(sim::pin_level(27));
}

}  // namespace
}  // namespace pinwork
