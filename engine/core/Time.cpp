#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

void Time::BeginFrame(double realDelta) {
  double d = std::clamp(realDelta, 0.0, kMaxDelta);
  s_.realDelta = d;
  s_.realTime += d;
  s_.gameDelta = d * s_.timeScale;
  s_.gameTime += s_.gameDelta;
  ++s_.frameCount;
}

}  // namespace engine
