// The desktop frame loop: the window's own loop on the real clock, paced to the target frame rate.
#include "engine/core/Engine.h"
#include "engine/platform/DisplaySettings.h"
#include "engine/platform/Window.h"

namespace engine {

void Window::FitToPlatform(int&, int&) {}  // a desktop window opens at the configured size

int Window::Run(int maxFrames) {
  Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  pacer_.Reset();
  int frames = 0;
  while (!engine_.QuitRequested() && (maxFrames <= 0 || frames < maxFrames)) {
    Uint64 now = SDL_GetPerformanceCounter();
    double delta = static_cast<double>(now - last) / static_cast<double>(freq);
    last = now;
    engine_.Frame(delta);
    ++frames;
    Pace();
  }
  return frames;
}

void Window::Pace() {
  int target = DisplaySettings::TargetFrameRate();
  // 0: as fast as the display allows; with vsync at or below the target, presenting already
  // waits for the display.
  if (target > 0 && device_->VSync() && refreshRate_ > 0 && target >= refreshRate_) target = 0;
  pacer_.Wait(target);
}

}  // namespace engine
