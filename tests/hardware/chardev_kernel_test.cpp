// The GPIO character device as the kernel answers it, through the library's own file
// access: on the emulated boards their 6.1 kernels, in the suite the simulated boards, which
// must answer the same. The SoC's chip is found by its label, never by its number.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/gpio.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/os.hpp"
#include "support/kernel_file_errors.hpp"
#include "support/monotonic_clock.hpp"
#include "target.hpp"

namespace pinwork::hardware {
namespace {

using testing_support::monotonic_ns;
using testing_support::write_error;

constexpr unsigned kPin = 22;  // no other hardware test uses it
constexpr int kWaitMs = 2000;  // generous: the emulator is slow

// The request is zero-initialised because the kernel refuses any nonzero padding (see
// RefusesMalformedRequests). Line info reports the consumer label while this request holds the
// line.
gpio_v2_line_request line_request(uint64_t flags) {
  gpio_v2_line_request request{};
  request.offsets[0] = kPin;
  request.num_lines = 1;
  request.config.flags = flags;
  std::strcpy(request.consumer, "chardev-test");
  return request;
}

void add_debounce(gpio_v2_line_request& request, uint32_t period_us) {
  // Takes the next free attribute slot and counts it, so calls stack. Mask 1 applies the attribute
  // to bit 0, the first entry of offsets.
  auto& attr = request.config.attrs[request.config.num_attrs++];
  attr.attr.id = GPIO_V2_LINE_ATTR_ID_DEBOUNCE;
  attr.attr.debounce_period_us = period_us;
  attr.mask = 1;
}

class Chardev : public OnBoard {
 protected:
  void SetUp() override {
    OnBoard::SetUp();
    number_ = std::to_string(kPin + sysfs_chip_base());
    // Unexports first in case an earlier run left the line with sysfs. The returned error is
    // ignored, since usually nothing was exported.
    write_error("/sys/class/gpio/unexport", number_);
    drive_input(kPin, false);
    // Opens each /dev/gpiochip* and asks for its info. The one whose label matches the target's is
    // kept; every other one is closed at the bottom of the loop.
    for (const std::string& name : os::list_dir("/dev")) {
      if (!name.starts_with("gpiochip")) continue;
      const int fd = os::open(("/dev/" + name).c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) continue;
      gpiochip_info info{};
      if (os::ioctl(fd, GPIO_GET_CHIPINFO_IOCTL, &info) == 0 &&
          info.label == std::string(target().chip_label)) {
        chip_ = fd;
        info_ = info;
        break;
      }
      os::close(fd);
    }
    // A failed ASSERT in SetUp skips the test body. TearDown still runs but leaves chip_ alone
    // while it is -1.
    ASSERT_GE(chip_, 0) << "no chip labelled " << target().chip_label << " among /dev/gpiochip*";
  }
  void TearDown() override {
    // Closing every request still held frees the lines, and the unexport undoes any sysfs export a
    // test made, so the next test finds the pin free.
    for (int fd : requests_) os::close(fd);
    if (chip_ >= 0) os::close(chip_);
    write_error("/sys/class/gpio/unexport", number_);
  }

  // The request's descriptor, or -errno.
  int request(gpio_v2_line_request request) {
    // The parameter is a copy, so the kernel writes the new fd into it. Returning -errno lets
    // tests compare directly with -EINVAL or -EBUSY. Successful fds are kept for TearDown.
    if (os::ioctl(chip_, GPIO_V2_GET_LINE_IOCTL, &request) != 0) return -errno;
    requests_.push_back(request.fd);
    return request.fd;
  }
  void release(int fd) {
    // Removed from the list first so TearDown does not close the same number again.
    std::erase(requests_, fd);
    os::close(fd);
  }
  gpio_v2_line_info info(unsigned offset = kPin) {
    gpio_v2_line_info line{};
    line.offset = offset;
    EXPECT_EQ(os::ioctl(chip_, GPIO_V2_GET_LINEINFO_IOCTL, &line), 0) << std::strerror(errno);
    return line;
  }
  bool readable(int fd, int timeout_ms) {
    pollfd wait{fd, POLLIN, 0};
    return os::poll(&wait, 1, timeout_ms) == 1 && (wait.revents & POLLIN);
  }
  // The events that arrive until none is ready for settle_ms.
  std::vector<gpio_v2_line_event> events(int fd, int settle_ms = 50) {
    std::vector<gpio_v2_line_event> all;
    gpio_v2_line_event chunk[64];
    // Reads up to 64 events at a time until settle_ms passes with none ready. For example, four
    // queued events come in one read of 4 * sizeof(event) bytes, then one 50 ms wait ends the
    // loop.
    while (readable(fd, settle_ms)) {
      const ssize_t n = os::read(fd, chunk, sizeof chunk);
      if (n <= 0) break;
      all.insert(all.end(), chunk, chunk + n / static_cast<ssize_t>(sizeof chunk[0]));
    }
    return all;
  }

  int chip_ = -1;
  gpiochip_info info_{};
  std::string number_;
  std::vector<int> requests_;
};

// rfind at position 0 tests that the name starts with "gpiochip". The request number below is one
// the chip does not define.
TEST_F(Chardev, ChipInfoNamesTheSocChip) {
  EXPECT_EQ(std::string(info_.name).rfind("gpiochip", 0), 0u);
  EXPECT_EQ(info_.lines, target().lines);
  int unknown_request = 0;
  EXPECT_EQ(os::ioctl(chip_, _IOR(0xB4, 0x7F, int), &unknown_request), -1);
  EXPECT_EQ(errno, EINVAL) << "the chip answers an unknown request with EINVAL";
}

TEST_F(Chardev, RefusesMalformedRequests) {
  constexpr uint64_t kIn = GPIO_V2_LINE_FLAG_INPUT, kOut = GPIO_V2_LINE_FLAG_OUTPUT;
  struct Case {
    const char* what;
    std::function<void(gpio_v2_line_request&)> spoil;
  };
  // Each case spoils a valid one-line input request on a single point, and every case must be
  // refused with EINVAL.
  const std::vector<Case> cases = {
      {"no lines", [](auto& r) { r.num_lines = 0; }},
      {"65 lines", [](auto& r) { r.num_lines = GPIO_V2_LINES_MAX + 1; }},
      {"offset past the chip", [](auto& r) { r.offsets[0] = target().lines; }},
      {"request padding", [](auto& r) { r.padding[4] = 1; }},
      {"config padding", [](auto& r) { r.config.padding[0] = 1; }},
      {"attribute padding",
       [](auto& r) {
         add_debounce(r, 1000);
         r.config.attrs[0].attr.padding = 1;
       }},
      {"unused attribute set", [](auto& r) { r.config.attrs[3].mask = 1; }},
      {"11 attributes", [](auto& r) { r.config.num_attrs = GPIO_V2_LINE_NUM_ATTRS_MAX + 1; }},
      {"unknown flag", [](auto& r) { r.config.flags |= uint64_t{1} << 40; }},
      {"input and output", [](auto& r) { r.config.flags = kIn | kOut; }},
      {"edge without input", [](auto& r) { r.config.flags = GPIO_V2_LINE_FLAG_EDGE_RISING; }},
      {"edge on output", [](auto& r) { r.config.flags = kOut | GPIO_V2_LINE_FLAG_EDGE_FALLING; }},
      {"open drain and source",
       [](auto& r) {
         r.config.flags = kOut | GPIO_V2_LINE_FLAG_OPEN_DRAIN | GPIO_V2_LINE_FLAG_OPEN_SOURCE;
       }},
      {"drive on input", [](auto& r) { r.config.flags = kIn | GPIO_V2_LINE_FLAG_OPEN_DRAIN; }},
      {"bias without direction", [](auto& r) { r.config.flags = GPIO_V2_LINE_FLAG_BIAS_PULL_UP; }},
      {"two biases",
       [](auto& r) {
         r.config.flags = kIn | GPIO_V2_LINE_FLAG_BIAS_PULL_UP | GPIO_V2_LINE_FLAG_BIAS_DISABLED;
       }},
      {"debounce on output",
       [](auto& r) {
         r.config.flags = kOut;
         add_debounce(r, 1000);
       }},
      {"flags attribute for the line overrides valid flags",
       [](auto& r) {
         auto& attr = r.config.attrs[r.config.num_attrs++];
         attr.attr.id = GPIO_V2_LINE_ATTR_ID_FLAGS;
         attr.attr.flags = kIn | kOut;
         attr.mask = 1;
       }},
      {"event fifo of one",
       [](auto& r) {
         // Edge detection on an input is valid here, so the refusal rests on the buffer size of
         // one alone.
         r.config.flags = kIn | GPIO_V2_LINE_FLAG_EDGE_RISING;
         r.event_buffer_size = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gpio_v2_line_request r = line_request(kIn);
    c.spoil(r);
    EXPECT_EQ(request(r), -EINVAL);
    EXPECT_FALSE(info().flags & GPIO_V2_LINE_FLAG_USED) << "a refused request holds nothing";
  }
  // Line info checks its input the same way. Nonzero padding gives EINVAL, and so does an offset
  // equal to the line count, the first one past the end.
  gpio_v2_line_info padded{};
  padded.offset = kPin;
  padded.padding[1] = 1;
  EXPECT_EQ(os::ioctl(chip_, GPIO_V2_GET_LINEINFO_IOCTL, &padded), -1);
  EXPECT_EQ(errno, EINVAL);
  gpio_v2_line_info beyond{};
  beyond.offset = target().lines;
  EXPECT_EQ(os::ioctl(chip_, GPIO_V2_GET_LINEINFO_IOCTL, &beyond), -1);
  EXPECT_EQ(errno, EINVAL);
}

TEST_F(Chardev, ALineHasOneHolderAmongRequestsAndSysfs) {
  const int first = request(line_request(GPIO_V2_LINE_FLAG_INPUT));
  ASSERT_GE(first, 0);
  // A second request for a held line is busy, and so is a sysfs export. write_error returns the
  // errno of the write, or 0 when it succeeds.
  EXPECT_EQ(request(line_request(GPIO_V2_LINE_FLAG_INPUT)), -EBUSY);
  EXPECT_EQ(write_error("/sys/class/gpio/export", number_), EBUSY);
  // The same line twice in one request is busy too.
  gpio_v2_line_request twice = line_request(GPIO_V2_LINE_FLAG_INPUT);
  twice.offsets[0] = kPin + 1;
  twice.offsets[1] = kPin + 1;
  twice.num_lines = 2;
  EXPECT_EQ(request(twice), -EBUSY);
  // The first copy of kPin + 1 may have been claimed before the duplicate failed, so it must not
  // stay held.
  EXPECT_FALSE(info(kPin + 1).flags & GPIO_V2_LINE_FLAG_USED) << "the failed request let go";

  release(first);
  EXPECT_FALSE(info().flags & GPIO_V2_LINE_FLAG_USED);
  // Once the fd is closed, sysfs can take the line, and line info then names sysfs as its
  // consumer.
  ASSERT_EQ(write_error("/sys/class/gpio/export", number_), 0) << "closing freed the line";
  const gpio_v2_line_info exported = info();
  EXPECT_STREQ(exported.consumer, "sysfs");
  EXPECT_TRUE(exported.flags & GPIO_V2_LINE_FLAG_USED);
  EXPECT_EQ(request(line_request(GPIO_V2_LINE_FLAG_INPUT)), -EBUSY);
  ASSERT_EQ(write_error("/sys/class/gpio/unexport", number_), 0);
  EXPECT_GE(request(line_request(GPIO_V2_LINE_FLAG_INPUT)), 0);
}

TEST_F(Chardev, LineInfoShowsTheRequestsConfiguration) {
  const gpio_v2_line_info free_line = info();
  EXPECT_STREQ(free_line.name, "GPIO22");
  EXPECT_STREQ(free_line.consumer, "");
  EXPECT_EQ(free_line.num_attrs, 0u);

  gpio_v2_line_request r = line_request(
      GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_ACTIVE_LOW | GPIO_V2_LINE_FLAG_EDGE_RISING |
      GPIO_V2_LINE_FLAG_EDGE_FALLING | GPIO_V2_LINE_FLAG_BIAS_PULL_UP);
  // 40000 us is 40 ms of debounce, which must come back in line info as the single attribute.
  add_debounce(r, 40000);
  ASSERT_GE(request(r), 0);
  const gpio_v2_line_info held = info();
  EXPECT_STREQ(held.consumer, "chardev-test");
  // The flags match exactly: the kernel adds USED and reports each requested flag, nothing more.
  EXPECT_EQ(held.flags, GPIO_V2_LINE_FLAG_USED | GPIO_V2_LINE_FLAG_INPUT |
                            GPIO_V2_LINE_FLAG_ACTIVE_LOW | GPIO_V2_LINE_FLAG_EDGE_RISING |
                            GPIO_V2_LINE_FLAG_EDGE_FALLING | GPIO_V2_LINE_FLAG_BIAS_PULL_UP);
  ASSERT_EQ(held.num_attrs, 1u);
  EXPECT_EQ(held.attrs[0].id, uint32_t{GPIO_V2_LINE_ATTR_ID_DEBOUNCE});
  EXPECT_EQ(held.attrs[0].debounce_period_us, 40000u);

  // A request without a consumer leaves the line labelled "?".
  gpio_v2_line_request unnamed = line_request(GPIO_V2_LINE_FLAG_OUTPUT);
  unnamed.offsets[0] = kPin + 1;
  unnamed.consumer[0] = '\0';
  ASSERT_GE(request(unnamed), 0);
  EXPECT_STREQ(info(kPin + 1).consumer, "?");
  EXPECT_TRUE(info(kPin + 1).flags & GPIO_V2_LINE_FLAG_OUTPUT);
}

TEST_F(Chardev, ValuesFollowThePinAndTheLinesDirection) {
  const int fd = request(line_request(GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_ACTIVE_LOW));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(gpio_get_FSEL(kPin), 0);
  for (bool level : {true, false}) {
    drive_input(kPin, level);
    // gpio_v2_line_values is {bits, mask}, and mask 1 asks for the first requested line. Because
    // the line is active low, a high pin reads 0 and a low pin reads 1.
    gpio_v2_line_values values{0, 1};
    ASSERT_EQ(os::ioctl(fd, GPIO_V2_LINE_GET_VALUES_IOCTL, &values), 0);
    EXPECT_EQ(values.bits, level ? 0u : 1u) << "active low inverts the level";
  }
  // A zero mask selects no line and is refused. Setting a value on an input gives EPERM.
  gpio_v2_line_values none{0, 0};
  EXPECT_EQ(os::ioctl(fd, GPIO_V2_LINE_GET_VALUES_IOCTL, &none), -1);
  EXPECT_EQ(errno, EINVAL);
  gpio_v2_line_values set{1, 1};
  EXPECT_EQ(os::ioctl(fd, GPIO_V2_LINE_SET_VALUES_IOCTL, &set), -1);
  EXPECT_EQ(errno, EPERM) << "an input cannot be set";

  gpio_v2_line_config output{};
  output.flags = GPIO_V2_LINE_FLAG_OUTPUT;
  // SET_CONFIG replaces the line's whole configuration, so active low is dropped. Setting 1
  // afterwards therefore drives the pin high.
  ASSERT_EQ(os::ioctl(fd, GPIO_V2_LINE_SET_CONFIG_IOCTL, &output), 0);
  EXPECT_EQ(gpio_get_FSEL(kPin), 1);
  EXPECT_FALSE(gpio_read_pin(kPin)) << "no output value given: the line starts at 0";
  ASSERT_EQ(os::ioctl(fd, GPIO_V2_LINE_SET_VALUES_IOCTL, &set), 0);
  EXPECT_TRUE(gpio_read_pin(kPin));
  int unknown_request = 0;
  EXPECT_EQ(os::ioctl(fd, _IOR(0xB4, 0x7F, int), &unknown_request), -1);
  EXPECT_EQ(errno, EINVAL);

  release(fd);
  EXPECT_EQ(gpio_get_FSEL(kPin), 0) << "freeing the line turns the pin back into an input";
}

TEST_F(Chardev, EdgesBecomeEventsOfTheRequestedKind) {
  struct Case {
    uint64_t edges;
    std::vector<uint32_t> ids;  // for the rising, falling, rising, falling pattern
  };
  constexpr uint32_t kUp = GPIO_V2_LINE_EVENT_RISING_EDGE, kDown = GPIO_V2_LINE_EVENT_FALLING_EDGE;
  const std::vector<Case> cases = {
      {GPIO_V2_LINE_FLAG_EDGE_RISING, {kUp, kUp}},
      {GPIO_V2_LINE_FLAG_EDGE_FALLING, {kDown, kDown}},
      {GPIO_V2_LINE_FLAG_EDGE_RISING | GPIO_V2_LINE_FLAG_EDGE_FALLING, {kUp, kDown, kUp, kDown}},
  };
  // Each case starts low, since SetUp leaves the pin low and the pattern ends low, so the first
  // drive is rising. Only edges of the requested kinds become events, numbered from 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edges);
    const int fd = request(line_request(GPIO_V2_LINE_FLAG_INPUT | c.edges));
    ASSERT_GE(fd, 0);
    // Every timestamp must fall between these two monotonic readings and rise strictly from one
    // event to the next.
    const int64_t before = monotonic_ns();
    for (bool level : {true, false, true, false}) drive_input(kPin, level);
    const int64_t after = monotonic_ns();
    const auto got = events(fd);
    ASSERT_EQ(got.size(), c.ids.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].id, c.ids[i]);
      EXPECT_EQ(got[i].offset, kPin);
      EXPECT_EQ(got[i].line_seqno, i + 1);
      EXPECT_EQ(got[i].seqno, i + 1) << "a one-line request counts like its line";
      EXPECT_GE(static_cast<int64_t>(got[i].timestamp_ns), before);
      EXPECT_LE(static_cast<int64_t>(got[i].timestamp_ns), after);
      if (i) {
        EXPECT_GT(got[i].timestamp_ns, got[i - 1].timestamp_ns);
      }
    }
    // A buffer one byte short of an event must be refused rather than filled in part.
    char small[sizeof(gpio_v2_line_event) - 1];
    EXPECT_EQ(os::read(fd, small, sizeof small), -1);
    EXPECT_EQ(errno, EINVAL) << "a read smaller than one event";
    release(fd);
  }
}

// With rising edges on kPin and kPin + 1 the sequence is: kPin up gives seqno 1, kPin + 1 up gives
// 2, kPin down gives none, kPin up gives 3 (its line_seqno 2), and kPin + 1 down gives none.
TEST_F(Chardev, RequestCountsEventsAcrossItsLines) {
  gpio_v2_line_request r = line_request(GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_EDGE_RISING);
  r.offsets[1] = kPin + 1;
  r.num_lines = 2;
  const int fd = request(r);
  ASSERT_GE(fd, 0);
  drive_input(kPin, true);
  drive_input(kPin + 1, true);
  drive_input(kPin, false);
  drive_input(kPin, true);
  drive_input(kPin + 1, false);
  const auto got = events(fd);
  ASSERT_EQ(got.size(), 3u);
  const unsigned offsets[] = {kPin, kPin + 1, kPin};
  const uint32_t line_seqnos[] = {1, 1, 2};
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].offset, offsets[i]);
    EXPECT_EQ(got[i].seqno, i + 1);
    EXPECT_EQ(got[i].line_seqno, line_seqnos[i]);
  }
}

TEST_F(Chardev, FullBufferDropsTheOldestEvents) {
  const int fd = request(line_request(GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_EDGE_RISING |
                                      GPIO_V2_LINE_FLAG_EDGE_FALLING));
  ASSERT_GE(fd, 0);
  // Twenty edges into a buffer of 16 keep the newest 16, so line_seqno runs from 20 - 16 + 1 = 5
  // to 20. Odd-numbered edges are rising because i = 0 drives high, so the kept events start with
  // a rise and alternate.
  constexpr uint32_t kEdges = 20, kBuffer = 16;  // 16 events per line by default
  for (uint32_t i = 0; i < kEdges; ++i) drive_input(kPin, i % 2 == 0);
  ASSERT_TRUE(readable(fd, kWaitMs));
  gpio_v2_line_event got[kEdges];
  // The read has room for 20 events but can only return the 16 held.
  const ssize_t n = os::read(fd, got, sizeof got);
  ASSERT_EQ(n, static_cast<ssize_t>(kBuffer * sizeof got[0]));
  for (uint32_t i = 0; i < kBuffer; ++i) {
    EXPECT_EQ(got[i].line_seqno, kEdges - kBuffer + 1 + i) << "the first four were dropped";
    EXPECT_EQ(got[i].id, i % 2 == 0 ? uint32_t{GPIO_V2_LINE_EVENT_RISING_EDGE}
                                    : uint32_t{GPIO_V2_LINE_EVENT_FALLING_EDGE});
  }
}

TEST_F(Chardev, DebouncedLineReportsOnlyLevelsThatOutlastThePeriod) {
  // Long beside the pulses below, which last as long as the sampler takes to see them.
  constexpr uint32_t kPeriodUs = 250000;
  // The kernel times the period in jiffies, which may start up to one tick (HZ 100) early.
  constexpr int64_t kJiffyNs = 10000000;
  gpio_v2_line_request r = line_request(GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_EDGE_RISING |
                                        GPIO_V2_LINE_FLAG_EDGE_FALLING);
  add_debounce(r, kPeriodUs);
  const int fd = request(r);
  ASSERT_GE(fd, 0);
  // Each pulse goes high and straight back low, far shorter than 250 ms, so none of the six edges
  // is reported. The settle wait is 4 * 250000 / 1000 = 1000 ms.
  for (int pulse = 0; pulse < 3; ++pulse) {
    drive_input(kPin, true);
    drive_input(kPin, false);
  }
  EXPECT_TRUE(events(fd, 4 * kPeriodUs / 1000).empty()) << "pulses shorter than the period";

  // The held rise is the line's first reported event, line_seqno 1, because the filtered pulses
  // were not counted. Its stamp must be at least raised + 250 ms - 10 ms, that is raised +
  // 240000000 ns.
  const int64_t raised = monotonic_ns();
  drive_input(kPin, true);
  const auto got = events(fd, 4 * kPeriodUs / 1000);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, uint32_t{GPIO_V2_LINE_EVENT_RISING_EDGE});
  EXPECT_EQ(got[0].line_seqno, 1u);
  EXPECT_GE(static_cast<int64_t>(got[0].timestamp_ns),
            raised + int64_t{kPeriodUs} * 1000 - kJiffyNs)
      << "stamped when the period ran out, not at the edge";
  gpio_v2_line_values values{0, 1};
  ASSERT_EQ(os::ioctl(fd, GPIO_V2_LINE_GET_VALUES_IOCTL, &values), 0);
  EXPECT_EQ(values.bits, 1u);
}

TEST_F(Chardev, EdgesOfAPinDrivenThroughTheRegisters) {
  const int fd = request(line_request(GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_EDGE_RISING |
                                      GPIO_V2_LINE_FLAG_EDGE_FALLING));
  ASSERT_GE(fd, 0);
  // The output latch is set low before the registers make the pin an output, so the switch itself
  // makes no edge. The input request stays held while the registers drive the pin.
  gpio_write_pin(kPin, false);
  gpio_set_OUTPUT(kPin);
  for (bool level : {true, false}) {
    gpio_write_pin(kPin, level);
    // settle_levels after each write keeps the two levels apart, so the rise and the fall each
    // become one event.
    settle_levels();
  }
  const auto got = events(fd);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, uint32_t{GPIO_V2_LINE_EVENT_RISING_EDGE});
  EXPECT_EQ(got[1].id, uint32_t{GPIO_V2_LINE_EVENT_FALLING_EDGE});
  release(fd);
  // Freeing the line sets the pin back to input even though the registers had made it an output.
  EXPECT_EQ(gpio_get_FSEL(kPin), 0);
}

}  // namespace
}  // namespace pinwork::hardware
