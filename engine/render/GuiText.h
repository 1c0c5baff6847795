#pragma once
// GuiText: one engine's immediate-mode text state (its render pipeline owns it; Gui draws
// through the current engine's): the font library reference, the faces of the setting
// "render.font" per size, and the glyph images cached per text, size and colour while they are
// drawn. Closing it touches no other engine's text.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/FontFile.h"

namespace engine {

class RenderDevice;
struct GuiStyle;

class GuiText {
 public:
  GuiText() = default;
  GuiText(const GuiText&) = delete;
  GuiText& operator=(const GuiText&) = delete;
  ~GuiText();

  // The frame's GUI pass on `device` (the render pipeline calls these).
  void BeginFrame(RenderDevice& device);
  void EndFrame();
  // Closes the faces and drops the cached texts (textures of a renderer still alive are
  // destroyed); the next label opens the font again from the settings.
  void Close();

  void Label(Rect rect, std::string_view text, const GuiStyle& style);
  Vector2 MeasureText(std::string_view text, int fontSize);

 private:
  struct CachedText {
    std::string text;
    int size;
    std::uint32_t color;
    SDL_Texture* texture;
    int w, h;
    std::uint64_t lastFrame;
  };
  TTF_Font* Font(int size);
  CachedText* Find(std::string_view text, int size, Color color);

  RenderDevice* device_ = nullptr;  // set during a frame's GUI pass
  SDL_Renderer* renderer_ = nullptr;
  std::weak_ptr<void> lifetime_;    // of renderer_: its textures go with it
  FontFile fontFile_;               // outlives the faces opened from it
  std::vector<std::pair<int, TTF_Font*>> fonts_;
  std::vector<CachedText> cache_;
  std::uint64_t frame_ = 0;
  bool ttfStarted_ = false;
  bool fontFailed_ = false;
};

}  // namespace engine
