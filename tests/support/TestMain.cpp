// Test entry point: the log stays off the console unless REEF_TEST_LOG is set.
#include <gmock/gmock.h>

#include <cstdlib>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  if (std::getenv("REEF_TEST_LOG") == nullptr) engine::Log::SetConsole(false);
  return RUN_ALL_TESTS();
}
