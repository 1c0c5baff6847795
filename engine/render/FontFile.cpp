/*
 * Reads a font file whole into memory and opens faces over those bytes, so Open returns null until
 * Load has succeeded.
 */
#include "engine/render/FontFile.h"

#include "engine/core/BoundedRead.h"

namespace engine {

bool FontFile::Load(const std::string& path, std::string& error) {
  bytes_.clear();
  switch (ReadBoundedFile(path, read_limit::kMedia, bytes_, error)) {
    case ReadStatus::Ok:
      if (!bytes_.empty()) return true;
      error = path + " is empty";
      return false;
    case ReadStatus::Missing: error = "there is no font " + path; return false;
    case ReadStatus::Failed: return false;
  }
  return false;
}

TTF_Font* FontFile::Open(int pixelSize, long index) const {
  if (bytes_.empty()) return nullptr;
  // The stream points into bytes_ without copying; the 1 below hands it to SDL_ttf to free.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
  return rw ? TTF_OpenFontIndexRW(rw, 1, pixelSize, index) : nullptr;
}

}  // namespace engine
