/*
 * Draws text by rendering each distinct string, size and colour into a texture and copying that
 * texture while it stays in use. Label asks Find for the cached entry, and Find renders a new one
 * with a face from Font, which starts the library and loads the file on first need. BeginFrame
 * must come before Label, since it supplies the device and renderer, and EndFrame ends drawing and
 * drops stale entries. MeasureText needs only a face, so it also works between frames.
 */
#include "engine/render/GuiText.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/render/Gui.h"
#include "engine/render/RenderDevice.h"

namespace engine {
namespace {

std::uint32_t Pack(Color c) {
  // Rounds to the nearest byte after clamping: 0.5 gives 127.5 + 0.5 = 128. Nearly equal colours
  // can therefore share one cache entry.
  auto b = [](float v) { return static_cast<std::uint32_t>(Clamp01(v) * 255.0f + 0.5f); };
  return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
}

}  // namespace

GuiText::~GuiText() { Close(); }

TTF_Font* GuiText::Font(int size) {
  for (auto& [sz, f] : fonts_)
    if (sz == size) return f;
  // One failure stops further attempts, and further log lines, until Close clears the flag. Faces
  // already open are still found by the loop above.
  if (fontFailed_) return nullptr;
  if (!ttfStarted_) {
    // A reference of its own on the font library (it counts them).
    if (TTF_Init() != 0) {
      Log::Error("text: cannot start the font library: {}", TTF_GetError());
      fontFailed_ = true;
      return nullptr;
    }
    ttfStarted_ = true;
  }
  std::string path = Settings::Get().String("render.font", Gui::DefaultFontPath());
  if (!fontFile_.Loaded()) {
    std::string error;
    if (!fontFile_.Load(path, error)) {
      Log::Error("text: cannot open the font: {}", error);
      fontFailed_ = true;
      return nullptr;
    }
  }
  TTF_Font* f = fontFile_.Open(size);
  if (!f) {
    Log::Error("text: cannot open the font {}: {}", path, TTF_GetError());
    fontFailed_ = true;
    return nullptr;
  }
  fonts_.emplace_back(size, f);
  return f;
}

GuiText::CachedText* GuiText::Find(std::string_view text, int size, Color color) {
  std::uint32_t packed = Pack(color);
  for (CachedText& c : cache_)
    if (c.size == size && c.color == packed && c.text == text) return &c;
  TTF_Font* font = Font(size);
  if (!font) return nullptr;
  // A string_view need not end in a null, which SDL_ttf requires; the copy then becomes the cache
  // key.
  std::string copy(text);
  SDL_Color sc{static_cast<Uint8>(packed >> 24), static_cast<Uint8>(packed >> 16),
               static_cast<Uint8>(packed >> 8), static_cast<Uint8>(packed)};
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, copy.c_str(), sc);
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  int w = surface->w, h = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(packed));
  cache_.push_back({std::move(copy), size, packed, texture, w, h, frame_});
  // This pointer holds only until cache_ next changes, so callers use it at once.
  return &cache_.back();
}

void GuiText::BeginFrame(RenderDevice& device) {
  // Textures belong to the renderer that made them, so a different renderer starts from an empty
  // cache.
  if (renderer_ && renderer_ != device.Renderer()) Close();
  device_ = &device;
  renderer_ = device.Renderer();
  lifetime_ = device.Lifetime();
  ++frame_;
}

void GuiText::EndFrame() {
  device_ = nullptr;
  if (lifetime_.expired()) {  // the renderer took the textures with it
    cache_.clear();
    return;
  }
  // Texts not drawn in the last frame are dropped.
  for (size_t i = 0; i < cache_.size();) {
    // A text last drawn in frame 7 survives the end of frame 8 (8 < 8 is false) and goes at the
    // end of frame 9.
    if (cache_[i].lastFrame + 1 < frame_) {
      SDL_DestroyTexture(cache_[i].texture);
      // The last entry fills the gap, so i stays put to test it next.
      cache_[i] = std::move(cache_.back());
      cache_.pop_back();
    } else {
      ++i;
    }
  }
}

void GuiText::Close() {
  if (!lifetime_.expired())
    for (CachedText& c : cache_) SDL_DestroyTexture(c.texture);
  cache_.clear();
  // Faces read from fontFile_'s bytes, so they close before the bytes are released and before the
  // library quits.
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  fontFile_ = FontFile{};
  if (ttfStarted_) TTF_Quit();
  ttfStarted_ = false;
  fontFailed_ = false;
  device_ = nullptr;
  renderer_ = nullptr;
  lifetime_.reset();
}

void GuiText::Label(Rect rect, std::string_view text, const GuiStyle& style) {
  if (!device_ || text.empty() || style.fontSize <= 0) return;
  CachedText* c = Find(text, style.fontSize, style.color);
  if (!c) return;
  c->lastFrame = frame_;
  float x = rect.x, y = rect.y;
  float w = static_cast<float>(c->w), h = static_cast<float>(c->h);
  switch (style.alignment) {
    case TextAnchor::UpperLeft: break;
    case TextAnchor::UpperCenter: x += (rect.width - w) / 2; break;
    case TextAnchor::MiddleLeft: y += (rect.height - h) / 2; break;
    case TextAnchor::MiddleCenter: x += (rect.width - w) / 2, y += (rect.height - h) / 2; break;
    case TextAnchor::LowerCenter: x += (rect.width - w) / 2, y += rect.height - h; break;
  }
  SDL_Rect clip{static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
                static_cast<int>(rect.height)};
  // The texture keeps its own size, so long text is cut by the clip, not shrunk: 140 pixels
  // centred in 100 start 20 to the left and lose 20 at each end.
  SDL_Rect dst{static_cast<int>(x), static_cast<int>(y), c->w, c->h};
  SDL_RenderSetClipRect(renderer_, &clip);
  SDL_RenderCopy(renderer_, c->texture, nullptr, &dst);
  SDL_RenderSetClipRect(renderer_, nullptr);
}

Vector2 GuiText::MeasureText(std::string_view text, int fontSize) {
  TTF_Font* font = fontSize > 0 ? Font(fontSize) : nullptr;
  if (!font) return {};
  std::string copy(text);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, copy.c_str(), &w, &h) != 0) return {};
  return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace engine
