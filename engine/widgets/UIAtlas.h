#pragma once
// UIAtlas: the interface's sprite sheet, its own pieces drawn procedurally at first use (buttons,
// panels, frames, rings, bars, check box, arrows, point and level icons); the game paints its
// pictures into it (Paint: the fish, from their templates). Sprites are found by name; each has
// its pixel rectangle and the insets used when it is drawn sliced. The texture is made on demand
// for each renderer and again after a sprite was painted.
#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/SoftwareRaster.h"
#include "engine/widgets/UIAtlasCanvas.h"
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
  // Paints a w × h sprite called `name` (over the one of that name when it has the same size,
  // else in a new place); false (logged) when the atlas is full. The textures follow.
  bool Paint(std::string name, int w, int h, const std::function<void(UIAtlasCanvas&)>& paint, UIBorder border = {});
  // The canvas of a sprite placed as Paint does, or nothing when the atlas is full.
  std::optional<UIAtlasCanvas> Place(std::string name, int w, int h, UIBorder border = {});
  // Changes with every sprite painted.
  std::uint64_t Version() const { return version_; }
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
  int x_ = 2, y_ = 2, rowHeight_ = 0;  // the packer's open row
  std::uint64_t version_ = 0;
  std::uint64_t uploaded_ = 0;  // version the texture holds
  std::uint64_t imaged_ = 0;    // and the texels for the software renderer
};

}  // namespace engine
