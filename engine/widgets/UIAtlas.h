#pragma once
// UIAtlas: the interface's sprite sheet, drawn procedurally at first use (buttons, panels,
// frames, rings, bars, check box, arrows, point and level icons, and the 30 fish icons
// "fish_01" … "fish_30"). Sprites are found by name; each has its pixel rectangle and the
// insets used when it is drawn sliced. The texture is made on demand for each renderer.
#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/SoftwareRaster.h"
#include "engine/widgets/SpriteGeometry.h"

namespace engine {

struct UISpriteData {
  std::string name;
  SDL_Rect rect{};    // pixels in the atlas
  UIBorder border{};  // pixels: left, bottom, right, top
};

class UIAtlas {
 public:
  // The interface atlas of the game (drawn once, kept for the life of the process).
  static UIAtlas& Default();

  const UISpriteData* Find(std::string_view name) const;
  std::vector<std::string> Names() const;
  SDL_Surface* Surface() const { return surface_.get(); }
  UVRect UV(const UISpriteData& sprite) const;
  // The atlas as a texture of target's renderer (made once per renderer).
  SDL_Texture* Texture(const struct UIDrawTarget& target);
  // The atlas as pre-multiplied texels for the software renderer's own copies (made on first use).
  const SoftwareRaster::Image& Image();

  UIAtlas(const UIAtlas&) = delete;
  UIAtlas& operator=(const UIAtlas&) = delete;
  ~UIAtlas();

 private:
  UIAtlas();
  struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };
  std::unique_ptr<SDL_Surface, SurfaceFree> surface_;
  std::map<std::string, UISpriteData, std::less<>> sprites_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::weak_ptr<void> lifetime_;
  std::vector<std::uint32_t> premultiplied_;
  SoftwareRaster::Image image_;
  friend class AtlasPainter;
};

}  // namespace engine
