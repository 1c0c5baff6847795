#pragma once
// Window: the desktop driver. Opens a resizable, high-DPI aware SDL window with its renderer,
// polls SDL events in the poll step of the frame and raises each through PlatformEvents, handles the
// window's own events (close → Engine::Quit, focus → Engine::SetPaused, F11 → fullscreen), and
// runs frames with the real clock, paced to the target frame rate (vsync when available). In the
// browser build the page's animation frames drive the loop and the window fills the page.
#include <SDL2/SDL.h>

#include <memory>

#include "engine/core/Event.h"
#include <string>

#include "engine/platform/FramePacer.h"
#include "engine/render/RenderDevice.h"

namespace engine {

class Engine;

class Window {
 public:
  struct Config {  // defaults: DisplayConfig
    std::string title;  // the setting "window.title"
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
  };
  // "window.width", "window.height", "window.fullscreen", "window.vsync" (the frame rate:
  // DisplaySettings).
  static Config ConfigFromSettings();

  // Opens the window and its renderer and puts event polling into the engine's input step;
  // nullptr (and a logged error) when no window can be opened.
  static std::unique_ptr<Window> Open(Engine& engine, const Config& config);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  RenderDevice& Device() { return *device_; }
  SDL_Window* Handle() const { return window_; }

  // Runs frames with the real clock until the game quits (or maxFrames frames when > 0);
  // returns the frames run. In the browser it hands the loop to the page and does not return:
  // what the caller holds stays alive while the page runs the frames.
  int Run(int maxFrames = 0);
  // Polls every pending SDL event (the input step calls this).
  void PollEvents();

  bool Fullscreen() const;
  void SetFullscreen(bool on);

 private:
  Window(Engine& engine) : engine_(engine) {}
  void Handle(const SDL_Event& e);
  void Pace();
  static void FitToPlatform(int& width, int& height);  // the platform's size for a new window

  Engine& engine_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<RenderDevice> device_;
  int refreshRate_ = 0;
  FramePacer pacer_;
  Subscription poll_;     // the engine's poll step
  Subscription display_;  // screen-sleep changes
  static void ApplyScreenSleep();
};

}  // namespace engine
