/*
 * Creates the SDL window and its renderer and ties them to the engine for as long as the Window
 * object lives. Open builds them in order, then connects two subscriptions: one to the
 * screen-sleep setting, one to the frame's poll step. From then on each poll drains SDL's queue,
 * and every event passes through the window's own handling and then PlatformEvents. The destructor
 * undoes this in reverse.
 */
#include "engine/platform/Window.h"

#include "engine/core/DisplayConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/DisplaySettings.h"
#include "engine/platform/PlatformEvents.h"

namespace engine {

Window::Config Window::ConfigFromSettings() {
  const DisplayConfig d = DisplayConfig::Read();
  Config c;
  c.title = Settings::Get().String("window.title");
  c.width = d.width;
  c.height = d.height;
  c.fullscreen = d.fullscreen;
  c.vsync = d.vsync;
  return c;
}

std::unique_ptr<Window> Window::Open(Engine& engine, const Config& config) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error("window: cannot start the video system: {}", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window(engine));
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Each side falls back on its own: a configured 0x600 becomes 1280x600 before the platform
  // adjusts it.
  int width = config.width > 0 ? config.width : 1280, height = config.height > 0 ? config.height : 720;
  FitToPlatform(width, height);
  w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, flags);
  if (!w->window_) {
    Log::Error("window: cannot open a {}x{} window: {}", width, height, SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  w->device_ = RenderDevice::CreateForWindow(w->window_, config.vsync);
  if (!w->device_) return nullptr;  // the destructor closes the window
  SDL_DisplayMode mode{};
  // Stays 0 when the mode cannot be read; the desktop Pace then keeps sleeping to the target even
  // with vsync on.
  if (SDL_GetWindowDisplayMode(w->window_, &mode) == 0) w->refreshRate_ = mode.refresh_rate;
  ApplyScreenSleep();
  w->display_ = DisplaySettings::Changed().Connect([] { ApplyScreenSleep(); });
  // The poll step of the frame, while the window lives.
  Window* self = w.get();
  w->poll_ = engine.Hooks().poll.Connect([self] { self->PollEvents(); });
  Log::Info("window: {}x{} pixels, {} Hz", w->device_->Width(), w->device_->Height(), w->refreshRate_);
  return w;
}

void Window::ApplyScreenSleep() {
  if (DisplaySettings::ScreenNeverSleeps())
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

// Subscriptions go first so that no callback reaches a half-closed window, and the renderer goes
// before the window it draws to. Left to member destruction, these would outlive the SDL window.
Window::~Window() {
  poll_.Reset();
  display_.Reset();
  device_.reset();
  if (window_) SDL_DestroyWindow(window_);
  SDL_EnableScreenSaver();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Runs before dispatch, so a widget that marks F11 as handled cannot stop the fullscreen
    // switch.
    Handle(e);
    engine_.Events().Dispatch(e);
  }
}

void Window::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      engine_.Quit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine_.SetPaused(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine_.SetPaused(false);
      break;
    case SDL_KEYDOWN:
      // Repeats are skipped, so holding F11 switches once.
      if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) SetFullscreen(!Fullscreen());
      break;
    default:
      break;
  }
}

bool Window::Fullscreen() const {
  // The desktop flag contains the plain SDL_WINDOW_FULLSCREEN bit, so either kind of fullscreen
  // counts.
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warning("window: cannot switch fullscreen: {}", SDL_GetError());
}

}  // namespace engine
