#pragma once
// DisplayConfig: the window and interface sizes the program is configured with, read at once from
// the settings with one place for each key's default. The window driver, the drag recognizer, the
// UI roots and the frame pacing read it when they are made instead of reading keys one by one.
#include "engine/core/Settings.h"

namespace engine {

struct DisplayConfig {
  int width = 1280;           // "window.width"
  int height = 720;           // "window.height"
  bool fullscreen = false;    // "window.fullscreen"
  bool vsync = true;          // "window.vsync"
  int targetFrameRate = 60;   // "window.targetFrameRate"
  bool hasTargetFrameRate = false;  // the key is set
  int referenceWidth = 1280;  // "input.referenceWidth": the interface's and the drags' reference
  int referenceHeight = 720;  // "input.referenceHeight"

  static DisplayConfig Read(const Settings& settings = Settings::Get()) {
    DisplayConfig c;
    c.width = settings.Value<int>("window.width", c.width);
    c.height = settings.Value<int>("window.height", c.height);
    c.fullscreen = settings.Value<bool>("window.fullscreen", c.fullscreen);
    c.vsync = settings.Value<bool>("window.vsync", c.vsync);
    c.hasTargetFrameRate = settings.Has("window.targetFrameRate");
    c.targetFrameRate = settings.Value<int>("window.targetFrameRate", c.targetFrameRate);
    c.referenceWidth = settings.Value<int>("input.referenceWidth", c.referenceWidth);
    c.referenceHeight = settings.Value<int>("input.referenceHeight", c.referenceHeight);
    return c;
  }
};

}  // namespace engine
