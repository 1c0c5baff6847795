#pragma once
// FontFile: the bytes of one font file, read once through the bounded reader and kept for as
// long as the faces opened from them (SDL_ttf reads the glyphs from memory as it draws).
// Used by the label fonts (UIFonts) and the immediate-mode text (Gui).
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FontFile {
 public:
  // Reads the file; false with `error` naming the file when it cannot be used.
  bool Load(const std::string& path, std::string& error);
  bool Loaded() const { return !bytes_.empty(); }
  // A face at a pixel size (`index`: the face of a collection), or nullptr (TTF_GetError says why).
  // The faces must be closed before the FontFile goes.
  TTF_Font* Open(int pixelSize, long index = 0) const;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
