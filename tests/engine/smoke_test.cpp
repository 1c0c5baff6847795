#include <gtest/gtest.h>

#include "engine/core/Engine.h"

TEST(EngineSmoke, FrameRuns) {
  engine::Engine e;
  e.Frame(1.0 / 60);
  SUCCEED();
}
