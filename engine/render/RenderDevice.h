#pragma once
// RenderDevice: the one drawing surface of the engine, an SDL_Renderer either on a window or on an
// offscreen surface (software renderer, no display needed). The render pipeline, the immediate-mode
// text and the widget toolkit draw through Renderer(); screenshots are read back from it.
#include <SDL2/SDL.h>

#include <memory>
#include <string>

namespace engine {

class RenderDevice {
 public:
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;
  ~RenderDevice();

  // The software renderer drawing into an offscreen surface of width x height pixels.
  // nullptr (and a logged error) when it cannot be made.
  static std::unique_ptr<RenderDevice> CreateOffscreen(int width, int height);
  // A renderer on a window (accelerated when available, software otherwise); vsync when asked
  // and supported. The window stays owned by the caller and must outlive the device.
  static std::unique_ptr<RenderDevice> CreateForWindow(SDL_Window* window, bool vsync);

  SDL_Renderer* Renderer() const { return renderer_; }
  // Output size in pixels (on a high-DPI window larger than the window's size in points).
  int Width() const;
  int Height() const;
  bool IsOffscreen() const { return surface_ != nullptr; }
  // The pixels the software renderer draws the output into (the offscreen surface, or the
  // window's surface under a software renderer); nullptr for an accelerated renderer. The render
  // pipeline writes some triangles straight into them.
  SDL_Surface* SoftwareSurface() const;
  bool VSync() const { return vsync_; }
  const char* DriverName() const;

  // Shows the frame (window) or does nothing (offscreen: the surface keeps the last frame).
  // A screenshot requested with RequestScreenshot is written first.
  void Present();
  // Writes the current contents of the output as a PNG; false (and a logged error) on failure.
  bool SaveScreenshot(const std::string& path);
  // Writes a PNG of the next frame just before it is presented.
  void RequestScreenshot(std::string path) { pendingScreenshot_ = std::move(path); }
  // Reads the output as 32-bit RGBA8888 pixels into a new surface (caller frees it).
  SDL_Surface* ReadPixels() const;

  // Expires when the device goes (with its renderer and every texture made on it): holders of
  // SDL textures check it before destroying theirs.
  std::weak_ptr<void> Lifetime() const { return lifetime_; }

 private:
  RenderDevice() = default;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen only
  SDL_Window* window_ = nullptr;    // window only (not owned)
  bool vsync_ = false;
  std::string pendingScreenshot_;
  std::shared_ptr<void> lifetime_ = std::make_shared<int>(0);
};

}  // namespace engine
