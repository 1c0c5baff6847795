// The desktop frame loop: the window's own loop on the real clock, paced to the target frame rate.
#include "engine/core/Engine.h"
#include "engine/platform/DisplaySettings.h"
#include "engine/platform/Window.h"

namespace engine {

void Window::FitToPlatform(int&, int&) {}  // a desktop window opens at the configured size

int Window::Run(int maxFrames) {
  Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  nextFrame_ = last;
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
  // With vsync at or below the target, presenting already waits for the display.
  if (target <= 0 || (device_->VSync() && refreshRate_ > 0 && target >= refreshRate_)) return;
  Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 period = freq / static_cast<Uint64>(target);
  Uint64 now = SDL_GetPerformanceCounter();
  nextFrame_ += period;
  if (now > nextFrame_ + period) nextFrame_ = now;  // far behind: start again, no catch-up burst
  while (now < nextFrame_) {
    Uint64 left = (nextFrame_ - now) * 1000 / freq;
    if (left > 1) SDL_Delay(static_cast<Uint32>(left - 1));
    now = SDL_GetPerformanceCounter();
  }
}

}  // namespace engine
