/*
 * Creates an SDL renderer on an offscreen surface or on a window, and reads its output back for
 * screenshots. The factories return null on failure, and the destructor copes with a half-built
 * device because it tests each handle. A set surface_ marks a device as offscreen, and Present
 * then has nothing to show. A requested screenshot waits in pendingScreenshot_ until the next
 * Present.
 */
#include "engine/render/RenderDevice.h"

#include <SDL2/SDL_image.h>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace engine {

RenderDevice::~RenderDevice() {
  if (renderer_) {
    // Everything made on this renderer goes first (an engine's text state sees the lifetime end).
    Texture::ReleaseAll(renderer_);
    SDL_DestroyRenderer(renderer_);
  }
  // Freed after the renderer, which draws into it.
  if (surface_) SDL_FreeSurface(surface_);
}

std::unique_ptr<RenderDevice> RenderDevice::CreateOffscreen(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::Error("render: offscreen size {}x{} is not valid", width, height);
    return nullptr;
  }
  std::unique_ptr<RenderDevice> device(new RenderDevice());
  device->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!device->surface_) {
    Log::Error("render: cannot create a {}x{} surface: {}", width, height, SDL_GetError());
    return nullptr;
  }
  device->renderer_ = SDL_CreateSoftwareRenderer(device->surface_);
  if (!device->renderer_) {
    Log::Error("render: cannot create the software renderer: {}", SDL_GetError());
    return nullptr;
  }
  return device;
}

std::unique_ptr<RenderDevice> RenderDevice::CreateForWindow(SDL_Window* window, bool vsync) {
  std::unique_ptr<RenderDevice> device(new RenderDevice());
  device->window_ = window;
  Uint32 flags = SDL_RENDERER_TARGETTEXTURE;
  if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
  device->renderer_ = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
  // Falls back in steps: accelerated first, then whatever driver SDL finds for the same flags,
  // then software without asking for vsync.
  if (!device->renderer_) device->renderer_ = SDL_CreateRenderer(window, -1, flags);
  if (!device->renderer_) device->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!device->renderer_) {
    Log::Error("render: cannot create a renderer for the window: {}", SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(device->renderer_, &info);
  // Asks the renderer what it really got, since a fallback may have come without vsync.
  device->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  Log::Info("render: {} renderer, vsync {}", info.name ? info.name : "?", device->vsync_ ? "on" : "off");
  return device;
}

int RenderDevice::Width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int RenderDevice::Height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

SDL_Surface* RenderDevice::SoftwareSurface() const {
  if (surface_) return surface_;
  SDL_RendererInfo info{};
  if (!window_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return nullptr;
  // SDL owns this surface and invalidates it when the window is resized, so callers must fetch it
  // anew and not free it.
  return SDL_GetWindowSurface(window_);
}

const char* RenderDevice::DriverName() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "unknown";
  return info.name;
}

void RenderDevice::Present() {
  if (!pendingScreenshot_.empty()) {
    // Taken out before saving, so one request gives one attempt even when writing fails.
    std::string path = std::move(pendingScreenshot_);
    pendingScreenshot_.clear();
    // Must run before SDL_RenderPresent, after which the back buffer's contents are undefined.
    SaveScreenshot(path);
  }
  if (!surface_) SDL_RenderPresent(renderer_);
}

SDL_Surface* RenderDevice::ReadPixels() const {
  int w = Width(), h = Height();
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  // A bound target texture would be read instead of the output, so it is unbound for the read and
  // put back before the result is checked, on failure too.
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, nullptr);
  int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch);
  SDL_SetRenderTarget(renderer_, target);
  if (rc != 0) {
    Log::Error("render: cannot read the frame: {}", SDL_GetError());
    SDL_FreeSurface(out);
    return nullptr;
  }
  return out;
}

bool RenderDevice::SaveScreenshot(const std::string& path) {
  SDL_Surface* pixels = ReadPixels();
  if (!pixels) return false;
  // The image is opaque: a screenshot never carries the alpha left by the drawing.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(pixels, SDL_PIXELFORMAT_RGB24, 0);
  // Freed before the check below, so that both outcomes release it.
  SDL_FreeSurface(pixels);
  if (!rgb) {
    Log::Error("render: cannot convert the frame: {}", SDL_GetError());
    return false;
  }
  int rc = IMG_SavePNG(rgb, path.c_str());
  SDL_FreeSurface(rgb);
  if (rc != 0) {
    Log::Error("render: cannot write the screenshot {}: {}", path, IMG_GetError());
    return false;
  }
  Log::Info("render: screenshot written to {}", path);
  return true;
}

}  // namespace engine
