/*
 * Opens the label fonts and keeps them by size and outline. The constructor settles the paths and
 * starts the font library; At reads the files on its first miss, opens both faces and caches the
 * pair, which the destructor closes.
 */
#include "engine/widgets/UIFonts.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace engine {

namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDefaultFallback = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

}  // namespace

UIFonts::UIFonts() {
  primaryPath_ = Settings::Get().String("ui.font", kDefaultFont);
  fallbackPath_ = Settings::Get().String("ui.fontFallback", kDefaultFallback);
  // A reference of its own on the font library (it counts them), so that another user's
  // TTF_Quit does not close the library under the open faces.
  if (TTF_Init() != 0) {
    Log::Error("widgets: the font library does not start: {}", TTF_GetError());
    return;
  }
  ready_ = true;
}

UIFonts::~UIFonts() {
  // Faces close before TTF_Quit, and the font files, being members, go after this body, so they
  // outlast the faces.
  for (auto& [size, f] : faces_) {
    if (f.primary) TTF_CloseFont(f.primary);
    if (f.fallback) TTF_CloseFont(f.fallback);
  }
  if (ready_) TTF_Quit();
}

UIFonts::Faces UIFonts::At(int pixelSize, int outline) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  outline = std::clamp(outline, 0, 16);
  // The clamped size fits the low 16 bits: size 24 with outline 2 gives 131096. An outline changes
  // the face itself, so it needs its own entry.
  const int key = pixelSize | outline << 16;
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second;
  Faces f;
  if (ready_ && !filesRead_) {
    // Set before loading, so a failed read is not tried again.
    filesRead_ = true;
    for (auto [file, path] : {std::pair{&primaryFile_, &primaryPath_}, std::pair{&fallbackFile_, &fallbackPath_}}) {
      std::string error;
      if (!file->Load(*path, error)) Log::Warning("widgets: the font cannot be read: {}", error);
    }
  }
  if (ready_) {
    f.primary = primaryFile_.Open(pixelSize);
    f.fallback = fallbackFile_.Open(pixelSize, 0);
    // A lone fallback moves up, so a null primary means neither opened.
    if (!f.primary && f.fallback) std::swap(f.primary, f.fallback);
    if ((!f.primary || !f.fallback) && !warned_) {
      warned_ = true;
      Log::Warning("widgets: font {} or {} does not open: {}", primaryPath_, fallbackPath_, TTF_GetError());
    }
    if (outline > 0) {
      if (f.primary) TTF_SetFontOutline(f.primary, outline);
      if (f.fallback) TTF_SetFontOutline(f.fallback, outline);
    }
  }
  faces_[key] = f;
  return f;
}

}  // namespace engine
