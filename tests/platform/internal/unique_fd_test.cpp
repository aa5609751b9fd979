#include "base/unique_fd.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

namespace pinwork::os {
namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) >= 0; }

TEST(UniqueFd, OwnsItsDescriptorUntilReleased) {
  int held;
  {
    UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    held = fd.get();
    UniqueFd moved(std::move(fd));
    EXPECT_FALSE(fd);
    EXPECT_EQ(moved.get(), held);
    // Taking the number it holds keeps it: a self-reset must not close it.
    EXPECT_EQ(moved.reset(held), 0);
    EXPECT_TRUE(is_open(held));
  }
  EXPECT_FALSE(is_open(held));

  UniqueFd kept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const int number = kept.release();
  EXPECT_FALSE(kept);
  EXPECT_TRUE(is_open(number));
  ::close(number);
}

}  // namespace
}  // namespace pinwork::os
