#pragma once
// SoftwareRaster: fills opaque textured triangles straight into the pixels of the software
// renderer's output: the texture modulated by the vertex colour, mixed with the fog colour by the
// vertex alpha (the share of the surface's own colour), both interpolated at every pixel. The
// render pipeline draws the seabed and the walls with it on the software renderer, whose own
// textured triangles blend every pixel through a generic path several times as costly.
#include <SDL2/SDL.h>

#include <cstdint>
#include <span>

namespace engine {

class SoftwareRaster {
 public:
  // Where to draw: a surface of 32-bit pixels with 8 bits per colour, and the clip rectangle.
  struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Rect clip{};
    SDL_Color fog{};
  };
  // The image sampled (nearest texel): width x height texels 0xAARRGGBB, rows from the top,
  // repeating; texture coordinates 0..1 span `repeats` copies of it in each direction.
  struct Source {
    const std::uint32_t* texels = nullptr;
    int width = 0, height = 0;
    int repeats = 1;
    bool modulated = false;  // the texels already carry the vertex colour: its rgb is ignored
  };

  // Whether `surface` has pixels this rasteriser writes.
  static bool Supports(const SDL_Surface* surface);
  // Draws triangles (three vertices each; positions in output pixels) in order. Pixels whose
  // centre lies inside a triangle are written (top-left rule), so triangles that share an edge
  // neither overlap nor leave a gap.
  static void Fill(const Target& target, const Source& source, std::span<const SDL_Vertex> triangles);

  // 0..255 → 0..256, so that a product shifted right by 8 keeps full intensity.
  static constexpr int Widen(int v) { return v + (v >> 7); }
};

}  // namespace engine
