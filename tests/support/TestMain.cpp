// Test entry point: sets the test environment (asset tree, source and binary folders, SDL's
// headless drivers) unless the caller set it, points the default preference store at a folder of
// the run, and keeps the log off the console unless
// REEF_TEST_LOG is set.
#include <gmock/gmock.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }

namespace {

// The game's default preference store goes into a folder of this test run, never the user's.
struct TestDataHome {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("reef-test-data-" + std::to_string(::getpid()));
  TestDataHome() {
    std::filesystem::create_directories(dir);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
  }
  ~TestDataHome() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

int main(int argc, char** argv) {
  static TestDataHome dataHome;
  setenv("REEF_ASSETS", REEF_TEST_ASSETS, 0);
  setenv("REEF_SOURCE_DIR", REEF_TEST_SOURCE_DIR, 0);
  setenv("REEF_BIN_DIR", REEF_TEST_BIN_DIR, 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  testing::InitGoogleMock(&argc, argv);
  if (std::getenv("REEF_TEST_LOG") == nullptr) engine::Log::SetConsole(false);
  return RUN_ALL_TESTS();
}
