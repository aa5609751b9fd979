// The simulated sysfs value file read through the seam, as the interrupt service reads it.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>

#include "base/os.hpp"

namespace pinwork {
namespace {

// The level reads as "0\n" or "1\n". A matching edge stays pending (POLLPRI) until a
// read from the start of the file; a read further on does not take it, as on the kernel.
TEST(SimulatedSysfsValue, EdgeStaysPendingUntilAReadFromTheStart) {
  ASSERT_TRUE(sim::restart("pi2b"));
  ASSERT_EQ(gpio_sysfs_write("/sys/class/gpio/export", "20"), 0);
  ASSERT_EQ(gpio_sysfs_write("/sys/class/gpio/gpio20/direction", "in"), 0);
  sim::set_input(20, false);
  ASSERT_EQ(gpio_sysfs_write("/sys/class/gpio/gpio20/edge", "rising"), 0);
  const int fd = os::open("/sys/class/gpio/gpio20/value", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  auto pending = [fd] {
    pollfd value{fd, POLLPRI, 0};
    return os::poll(&value, 1, 0) == 1 && (value.revents & POLLPRI) != 0;
  };
  auto read_at = [fd](off_t offset) {
    char buffer[8];
    os::lseek(fd, offset, SEEK_SET);
    const ssize_t n = os::read(fd, buffer, sizeof buffer);
    return n < 0 ? std::string("error") : std::string(buffer, static_cast<size_t>(n));
  };

  EXPECT_TRUE(pending());  // a file never read reports an event
  EXPECT_EQ(read_at(0), "0\n");
  EXPECT_FALSE(pending());

  sim::set_input(20, true);
  EXPECT_TRUE(pending());
  EXPECT_EQ(read_at(2), "");  // at end of file
  EXPECT_TRUE(pending());
  EXPECT_EQ(read_at(1), "\n");
  EXPECT_TRUE(pending());
  EXPECT_EQ(read_at(0), "1\n");
  EXPECT_FALSE(pending());

  sim::set_input(20, false);  // a falling edge does not match
  EXPECT_FALSE(pending());
  EXPECT_EQ(read_at(0), "0\n");
  os::close(fd);
  sim::release_input(20);
  EXPECT_EQ(gpio_sysfs_write("/sys/class/gpio/unexport", "20"), 0);
}

}  // namespace
}  // namespace pinwork
