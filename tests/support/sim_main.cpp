// The test programs' entry: they run on the simulated Pi 2 whatever the environment says,
// so a test program started by hand on a board never reaches its pins or buses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <pinwork/sim.hpp>
#include <string>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const char* chosen = std::getenv("PINWORK_SIM");
  if (!chosen || std::string(chosen) != "pi2b") pinwork::sim::restart("pi2b");
  return RUN_ALL_TESTS();
}
