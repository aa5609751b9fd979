#include "base/load_probe.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pinwork {
namespace {

void* map_anonymous(int protection) {
  return mmap(nullptr, 4096, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
}

void keep_running(int) {}

// A readable page answers; a page without access (SIGSEGV) and a shared page past its
// file's end (SIGBUS, as a block nothing decodes gives) do not, and the process goes on
// with its own fault handlers as they were.
TEST(LoadProbe, FaultingLoadsAreReportedAndHandlersRestored) {
  struct sigaction own = {};
  own.sa_handler = keep_running;
  struct sigaction before_bus, before_segv;
  ASSERT_EQ(sigaction(SIGBUS, &own, &before_bus), 0);
  ASSERT_EQ(sigaction(SIGSEGV, nullptr, &before_segv), 0);

  void* readable = map_anonymous(PROT_READ);
  void* closed = map_anonymous(PROT_NONE);
  ASSERT_NE(readable, MAP_FAILED);
  ASSERT_NE(closed, MAP_FAILED);
  std::string path = ::testing::TempDir() + "pinwork-probe-XXXXXX";
  const int empty = mkstemp(path.data());
  ASSERT_GE(empty, 0);
  void* past_end = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, empty, 0);
  ASSERT_NE(past_end, MAP_FAILED);

  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(os::word_answers(static_cast<volatile uint32_t*>(readable)));
    EXPECT_FALSE(os::word_answers(static_cast<volatile uint32_t*>(closed)));
    EXPECT_FALSE(os::word_answers(static_cast<volatile uint32_t*>(past_end)));
  }

  struct sigaction after;
  ASSERT_EQ(sigaction(SIGBUS, &before_bus, &after), 0);
  EXPECT_EQ(after.sa_handler, keep_running);
  ASSERT_EQ(sigaction(SIGSEGV, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before_segv.sa_handler);
  for (void* page : {readable, closed, past_end}) munmap(page, 4096);
  close(empty);
  unlink(path.c_str());
}

}  // namespace
}  // namespace pinwork
