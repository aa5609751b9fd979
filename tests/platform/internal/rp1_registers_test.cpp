// The simulated RP1 I/O chip's GPIO registers, reached as the library reaches them:
// /dev/gpiomem0 mapped whole, stores and loads through the register helpers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>

#include "base/os.hpp"
#include "base/regs.hpp"

namespace pinwork {
namespace {

// Byte offsets in /dev/gpiomem0 and register bits, in the sheet's terms.
constexpr uint32_t kRio = 0x10000, kPads = 0x20000;
constexpr uint32_t kXor = 0x1000, kSet = 0x2000, kClr = 0x3000;
constexpr uint32_t kOut = kRio + 0x0, kOe = kRio + 0x4, kSyncIn = kRio + 0x8;
constexpr uint32_t kStatus17 = 8 * 17, kCtrl17 = 8 * 17 + 4, kPad17 = kPads + 4 + 4 * 17;
constexpr uint32_t kFuncselRio = 5, kFuncselA0 = 0;
constexpr uint32_t kPde = 1u << 2, kPue = 1u << 3, kIe = 1u << 6, kOd = 1u << 7;
constexpr uint32_t kOutToPad = 1u << 9, kOeToPad = 1u << 13, kInFromPad = 1u << 17;
constexpr uint32_t kEdgeHigh = 1u << 21, kIrqReset = 1u << 28, kIrqToProc = 1u << 29;
constexpr uint32_t kBit17 = 1u << 17;

int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class Rp1Registers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi5"));
    fd_ = os::open("/dev/gpiomem0", O_RDWR | O_SYNC);
    ASSERT_GE(fd_, 0);
    void* mapped = os::map_pages(fd_, 0, 0x30);
    ASSERT_NE(mapped, MAP_FAILED);
    words_ = static_cast<volatile uint32_t*>(mapped);
  }
  void TearDown() override {
    os::close(fd_);
    sim::restart("pi2b");
  }
  volatile uint32_t* at(uint32_t byte_offset) { return words_ + byte_offset / 4; }
  uint32_t load(uint32_t byte_offset) { return reg_load(at(byte_offset)); }
  void store(uint32_t byte_offset, uint32_t value) { reg_store(at(byte_offset), value); }
  bool sync_in17() { return load(kSyncIn) & kBit17; }

  int fd_ = -1;
  volatile uint32_t* words_ = nullptr;
};

TEST_F(Rp1Registers, AliasesActOnTheRegisterTheyAlias) {
  store(kOut, 0b1100);
  store(kOut + kXor, 0b0110);  // an XOR alias store flips the bits written
  EXPECT_EQ(load(kOut), 0b1010u);
  store(kOut + kSet, 0b0001);  // a SET alias store sets only the bits written
  EXPECT_EQ(load(kOut), 0b1011u);
  store(kOut + kClr, 0b1000);  // a CLR alias store clears only the bits written
  EXPECT_EQ(load(kOut), 0b0011u);
  // Every alias word reads as the register; the aliases work on every register.
  for (uint32_t alias : {kXor, kSet, kClr}) EXPECT_EQ(load(kOut + alias), 0b0011u);
  const uint32_t pad = load(kPad17);
  store(kPad17 + kClr, kPde);
  EXPECT_EQ(load(kPad17), pad & ~kPde);
  // Bits of pins bank 1 lacks (it has GPIO 28-33) read 0.
  store(kOut + 0x4000 + kSet, 0xFFFFFFFF);
  EXPECT_EQ(load(kOut + 0x4000), 0x3Fu);
}

// The sheet gives no reset values; the model's are documented with it.
TEST_F(Rp1Registers, AnUntouchedPinHasNoFunctionAndReadsLowThroughItsPullDown) {
  const sim::Rp1Words words = sim::rp1_words(17);
  EXPECT_EQ(words.ctrl, 0x1Fu);
  EXPECT_EQ(words.pad, kIe | kPde | 0x12u);  // Schmitt, 4 mA
  EXPECT_FALSE(words.sync_in);
  EXPECT_EQ(sim::pin_function(17), 11u);
  EXPECT_EQ(sim::pin_pull(17), 1u);
  sim::set_input(17, true);
  EXPECT_TRUE(sync_in17());
}

// SYNC_IN follows the pad: IE 0 reads 0; a driving output reads back OUT; otherwise the
// outside drive, else the pulls. STATUS's OUTTOPAD, OETOPAD and INFROMPAD agree.
TEST_F(Rp1Registers, SyncInFollowsThePad) {
  struct Case {
    const char* what;
    uint32_t funcsel, overrides, pad;
    bool oe, out;
    int drive;  // -1: none
    bool sync_in, oe_to_pad, out_to_pad;
  };
  const Case cases[] = {
      {"an output reads back its OUT bit", kFuncselRio, 0, kIe, true, true, 0, true, true, true},
      {"an output ignores outside drive", kFuncselRio, 0, kIe, true, false, 1, false, true, false},
      {"pad OD stops the output: the pull decides", kFuncselRio, 0, kIe | kOd | kPue, true, false,
       -1, true, true, false},
      {"pad IE 0 reads 0", kFuncselRio, 0, kPue, false, false, 1, false, false, false},
      {"an input reads the outside drive", kFuncselRio, 0, kIe | kPue, false, false, 0, false,
       false, false},
      {"an input with pull-up", kFuncselRio, 0, kIe | kPue, false, false, -1, true, false, false},
      {"an input with pull-down", kFuncselRio, 0, kIe | kPde, false, false, -1, false, false,
       false},
      {"no pull reads low", kFuncselRio, 0, kIe, false, false, -1, false, false, false},
      {"both pulls read low", kFuncselRio, 0, kIe | kPue | kPde, false, false, -1, false, false,
       false},
      {"another function ignores RIO", kFuncselA0, 0, kIe | kPde, true, true, -1, false, false,
       false},
      {"OEOVER enable drives without OE", kFuncselRio, 3u << 14, kIe, false, true, -1, true, true,
       true},
      {"OUTOVER high drives high", kFuncselRio, 3u << 12, kIe | kPde, true, false, -1, true, true,
       true},
      {"OUTOVER inverted", kFuncselRio, 1u << 12, kIe, true, true, -1, false, true, false},
      {"OEOVER disable lets go", kFuncselRio, 2u << 14, kIe | kPue, true, false, -1, true, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store(kCtrl17, c.funcsel | c.overrides);
    store(kPad17, c.pad);
    store(kOe + (c.oe ? kSet : kClr), kBit17);
    store(kOut + (c.out ? kSet : kClr), kBit17);
    if (c.drive < 0)
      sim::release_input(17);
    else
      sim::set_input(17, c.drive == 1);
    EXPECT_EQ(sync_in17(), c.sync_in);
    const uint32_t status = load(kStatus17);
    EXPECT_EQ((status & kInFromPad) != 0, c.sync_in);
    EXPECT_EQ((status & kOeToPad) != 0, c.oe_to_pad);
    EXPECT_EQ((status & kOutToPad) != 0, c.out_to_pad);
    EXPECT_EQ(sim::rp1_words(17).sync_in, c.sync_in);
  }
}

TEST_F(Rp1Registers, WiresJoinRp1PinsAndOutputsFight) {
  // GPIO 5 an output, GPIO 6 an input without pull.
  store(5 * 8 + 4, kFuncselRio);
  store(6 * 8 + 4, kFuncselRio);
  store(kPads + 4 + 4 * 6, kIe);
  store(kOe + kSet, 1u << 5);
  store(kOut + kSet, 1u << 5);
  ASSERT_TRUE(sim::connect(5, 6));
  EXPECT_EQ(load(kSyncIn) & 0x60, 0x60u);
  store(kOut + kClr, 1u << 5);
  EXPECT_EQ(load(kSyncIn) & 0x60, 0u);
  EXPECT_TRUE(sim::wire_conflicts().empty());
  ::testing::internal::CaptureStderr();
  store(kOe + kSet, 1u << 6);
  store(kOut + kSet, 1u << 6);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(sim::wire_conflicts(), (std::vector<unsigned>{5, 6}));
}

// Level changes reach the edge recorder; loads of SYNC_IN count as reads of its bank's pins.
TEST_F(Rp1Registers, EdgesAreRecordedAndSyncInLoadsCounted) {
  store(kCtrl17, kFuncselRio);
  store(kOe + kSet, kBit17);
  sim::clear_edges();
  store(kOut + kSet, kBit17);
  store(kOut + kClr, kBit17);
  const auto edges = sim::edges(17);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_TRUE(edges[0].level);
  EXPECT_FALSE(edges[1].level);
  const uint64_t bank0 = sim::level_reads(17), bank2 = sim::level_reads(40);
  load(kSyncIn);
  load(kSyncIn + kSet);
  EXPECT_EQ(sim::level_reads(17), bank0 + 2);
  EXPECT_EQ(sim::level_reads(40), bank2);
}

// RP1 latches edges only for SYS_RIO pins; IRQRESET through SET clears the latch;
// PCIE_INTS shows the enabled pins' interrupts.
TEST_F(Rp1Registers, EdgesLatchOnlyOnSysRioPins) {
  store(kCtrl17, kFuncselA0);
  sim::set_input(17, true);
  EXPECT_EQ(load(kStatus17) & kEdgeHigh, 0u);
  sim::set_input(17, false);
  store(kCtrl17, kFuncselRio | kEdgeHigh);  // rising-edge interrupt enabled
  store(0x11c, kBit17);                     // PCIE_INTE
  EXPECT_EQ(load(0x124) & kBit17, 0u);
  sim::set_input(17, true);
  EXPECT_NE(load(kStatus17) & kEdgeHigh, 0u);
  EXPECT_NE(load(kStatus17) & kIrqToProc, 0u);
  EXPECT_EQ(load(0x124) & kBit17, kBit17);  // PCIE_INTS
  store(kCtrl17 + kSet, kIrqReset);
  EXPECT_EQ(load(kStatus17) & kEdgeHigh, 0u);
  EXPECT_EQ(load(kCtrl17) & kIrqReset, 0u);
  EXPECT_EQ(load(0x124) & kBit17, 0u);
}

TEST_F(Rp1Registers, StoresToUnnamedWordsAreLoggedOnceAndHaveNoEffect) {
  ::testing::internal::CaptureStderr();
  store(0x0F00, 1);              // IO_BANK0, past the bank's registers
  store(0x0F00, 2);              // the same word again
  store(kRio + 0xC, 3);          // the input register one reproduction of the table lists
  store(0xC000, 4);              // a fourth bank the chip does not have
  store(kStatus17, 0xFFFFFFFF);  // read-only, but named: no effect, no line
  const std::string err = ::testing::internal::GetCapturedStderr();
  for (const char* word : {"0x00F00\n", "0x1000C\n", "0x0C000\n"})
    EXPECT_EQ(occurrences(err, std::string(" WRN sim: RP1 store to unmodelled word ") + word), 1)
        << err;
  EXPECT_EQ(occurrences(err, "\n"), 3) << err;
  EXPECT_EQ(load(0x0F00), 0u);
  EXPECT_EQ(load(kRio + 0xC), 0u);
  EXPECT_EQ(load(kStatus17), sim::rp1_words(17).status);
  EXPECT_EQ(load(kStatus17) & kOutToPad, 0u);
}

// pin_function reports the library's codes; pin_pull the pad's pulls.
TEST_F(Rp1Registers, FunctionAndPullCodes) {
  const std::pair<uint32_t, uint32_t> codes[] = {{0, 4}, {1, 5}, {2, 6},  {3, 7},    {4, 3},
                                                 {6, 8}, {7, 9}, {8, 10}, {0x1F, 11}};
  for (const auto& [funcsel, code] : codes) {
    store(kCtrl17, funcsel);
    EXPECT_EQ(sim::pin_function(17), code) << funcsel;
  }
  store(kCtrl17, kFuncselRio);
  EXPECT_EQ(sim::pin_function(17), 0u);
  store(kOe + kSet, kBit17);
  EXPECT_EQ(sim::pin_function(17), 1u);
  const std::pair<uint32_t, uint32_t> pulls[] = {{0, 0}, {kPde, 1}, {kPue, 2}};
  for (const auto& [bits, pull] : pulls) {
    store(kPad17, kIe | bits);
    EXPECT_EQ(sim::pin_pull(17), pull) << bits;
  }
}

}  // namespace
}  // namespace pinwork
