#pragma once
// SoftwareRaster: the engine's own pixel filler for the software renderer's output. It fills
// triangles (the world: fogged textured surfaces, vertex-coloured meshes, blended particles) and
// copies scaled, tinted quads of pre-multiplied images (the widgets' sprites and glyphs) straight
// into the output surface. The render pipeline and the widget batch use it on the software
// renderer, whose own generic paths blend every pixel several times as slowly. Each kind of
// drawing has its own inner loop (chosen per triangle or quad), so no pixel tests a flag.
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
  // How triangles meet what is already drawn.
  enum class Mode {
    Fogged,   // textured, opaque: the texel times the vertex colour, mixed towards the fog colour
              // by the vertex alpha (the share of the surface's own colour)
    Opaque,   // the vertex colour (times the texel when textured) replaces what is there
    Blended,  // the vertex colour (times the texel when textured) is blended over by its alpha
  };

  // Whether `surface` has pixels this rasteriser writes.
  static bool Supports(const SDL_Surface* surface);
  // Draws triangles (three vertices each; positions in output pixels) in order. Pixels whose
  // centre lies inside a triangle are written (top-left rule), so triangles that share an edge
  // neither overlap nor leave a gap. Opaque and Blended triangles first have their corners
  // moved to whole pixels (towards 0), as SDL's own filler, which they replace, does: the
  // meshes stay where they were drawn before.
  static void Fill(const Target& target, const Source& source, std::span<const SDL_Vertex> triangles,
                   Mode mode = Mode::Fogged);
  // Untextured triangles (Opaque or Blended; Fogged draws as Opaque).
  static void Fill(const Target& target, std::span<const SDL_Vertex> triangles, Mode mode);

  // An image for quads: pre-multiplied 0xAARRGGBB texels (Premultiply), `pitch` texels a row.
  struct Image {
    const std::uint32_t* texels = nullptr;
    int width = 0, height = 0, pitch = 0;
  };
  // One axis-aligned copy: texels `src` stretched over `dst` (output pixels; each pixel takes the
  // texel under its centre).
  struct Quad {
    SDL_Rect src;
    SDL_FRect dst;
  };
  // Blends the quads over the output, every texel multiplied by `tint` (alpha included).
  static void Copy(const Target& target, const Image& image, std::span<const Quad> quads, SDL_Color tint);
  static std::uint32_t Premultiply(std::uint32_t argb);

  // 0..255 → 0..256, so that a product shifted right by 8 keeps full intensity.
  static constexpr int Widen(int v) { return v + (v >> 7); }
};

}  // namespace engine
