// The browser's frame loop: the page's animation frames drive the engine (one frame each, on
// the real clock), so Run hands the loop to the browser and never returns to its caller.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DisplaySettings.h"
#include "engine/platform/Window.h"

namespace engine {

// The canvas fills the page: the window opens at the page's size, and SDL follows the page's
// resizes (and a phone's rotation) for a resizable window.
void Window::FitToPlatform(int& width, int& height) {
  double w = 0, h = 0;
  if (emscripten_get_element_css_size("#canvas", &w, &h) == EMSCRIPTEN_RESULT_SUCCESS && w >= 1 && h >= 1) {
    width = static_cast<int>(std::lround(w));
    height = static_cast<int>(std::lround(h));
  }
}

namespace {

struct BrowserLoop {
  Window* window;
  Engine* engine;
  int maxFrames;
  int frames = 0;
  double last = 0;  // milliseconds of the page's clock
};

void RunOneFrame(void* arg) {
  auto* loop = static_cast<BrowserLoop*>(arg);
  const double now = emscripten_get_now();
  const double delta = loop->last > 0 ? (now - loop->last) / 1000.0 : 0.0;
  loop->last = now;
  loop->engine->Frame(delta);
  ++loop->frames;
  if (loop->engine->QuitRequested() || (loop->maxFrames > 0 && loop->frames >= loop->maxFrames)) {
    emscripten_cancel_main_loop();
    Log::Info("window: the game has ended after {} frames", loop->frames);
  }
}

}  // namespace

int Window::Run(int maxFrames) {
  // Lives as long as the page: the browser calls the loop until the game quits.
  static BrowserLoop loop{nullptr, nullptr, 0};
  loop = BrowserLoop{this, &engine_, maxFrames};
  const int target = DisplaySettings::TargetFrameRate();
  // Animation frames come at the display's rate; a lower target skips some of them.
  emscripten_set_main_loop_arg(&RunOneFrame, &loop, 0, false);
  if (target > 0 && target < 60) emscripten_set_main_loop_timing(EM_TIMING_RAF, std::max(1, 60 / target));
  // Hands the stack to the browser: what the caller holds stays alive, nothing after this runs.
  emscripten_unwind_to_js_event_loop();
}

void Window::Pace() {}  // the browser paces the frames

}  // namespace engine
