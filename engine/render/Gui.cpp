#include "engine/render/Gui.h"

#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/render/FontFile.h"
#include "engine/render/RenderDevice.h"

namespace engine {
namespace {

struct CachedText {
  std::string text;
  int size;
  std::uint32_t color;
  SDL_Texture* texture;
  int w, h;
  std::uint64_t lastFrame;
};

struct GuiState {
  RenderDevice* device = nullptr;  // set during a frame's GUI pass
  SDL_Renderer* renderer = nullptr;
  FontFile fontFile;  // outlives the faces opened from it
  std::vector<std::pair<int, TTF_Font*>> fonts;
  std::vector<CachedText> cache;
  std::uint64_t frame = 0;
  bool ttfStarted = false;
  bool fontFailed = false;
};

GuiState& State() {
  static GuiState s;
  return s;
}

TTF_Font* Font(int size) {
  GuiState& s = State();
  for (auto& [sz, f] : s.fonts)
    if (sz == size) return f;
  if (s.fontFailed) return nullptr;
  if (!s.ttfStarted) {
    if (TTF_Init() != 0) {
      Log::Error("text: cannot start the font library: {}", TTF_GetError());
      s.fontFailed = true;
      return nullptr;
    }
    s.ttfStarted = true;
  }
  std::string path = Settings::Get().String("render.font", Gui::DefaultFontPath());
  if (!s.fontFile.Loaded()) {
    std::string error;
    if (!s.fontFile.Load(path, error)) {
      Log::Error("text: cannot open the font: {}", error);
      s.fontFailed = true;
      return nullptr;
    }
  }
  TTF_Font* f = s.fontFile.Open(size);
  if (!f) {
    Log::Error("text: cannot open the font {}: {}", path, TTF_GetError());
    s.fontFailed = true;
    return nullptr;
  }
  s.fonts.emplace_back(size, f);
  return f;
}

std::uint32_t Pack(Color c) {
  auto b = [](float v) { return static_cast<std::uint32_t>(Clamp01(v) * 255.0f + 0.5f); };
  return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
}

CachedText* Find(std::string_view text, int size, Color color) {
  GuiState& s = State();
  std::uint32_t packed = Pack(color);
  for (CachedText& c : s.cache)
    if (c.size == size && c.color == packed && c.text == text) return &c;
  TTF_Font* font = Font(size);
  if (!font) return nullptr;
  std::string copy(text);
  SDL_Color sc{static_cast<Uint8>(packed >> 24), static_cast<Uint8>(packed >> 16),
               static_cast<Uint8>(packed >> 8), static_cast<Uint8>(packed)};
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, copy.c_str(), sc);
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(s.renderer, surface);
  int w = surface->w, h = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(packed));
  s.cache.push_back({std::move(copy), size, packed, texture, w, h, s.frame});
  return &s.cache.back();
}

}  // namespace

void Gui::BeginFrame(RenderDevice& device) {
  GuiState& s = State();
  if (s.renderer && s.renderer != device.Renderer()) Shutdown();
  s.device = &device;
  s.renderer = device.Renderer();
  ++s.frame;
}

void Gui::EndFrame() {
  GuiState& s = State();
  s.device = nullptr;
  // Texts not drawn in the last frame are dropped.
  for (size_t i = 0; i < s.cache.size();) {
    if (s.cache[i].lastFrame + 1 < s.frame) {
      SDL_DestroyTexture(s.cache[i].texture);
      s.cache[i] = std::move(s.cache.back());
      s.cache.pop_back();
    } else {
      ++i;
    }
  }
}

void Gui::Shutdown() {
  GuiState& s = State();
  for (CachedText& c : s.cache) SDL_DestroyTexture(c.texture);
  s.cache.clear();
  for (auto& [size, f] : s.fonts) TTF_CloseFont(f);
  s.fonts.clear();
  s.fontFile = FontFile{};
  if (s.ttfStarted) TTF_Quit();
  s.ttfStarted = false;
  s.fontFailed = false;
  s.device = nullptr;
  s.renderer = nullptr;
}

void Gui::Label(Rect rect, std::string_view text, const GuiStyle& style) {
  GuiState& s = State();
  if (!s.device || text.empty() || style.fontSize <= 0) return;
  CachedText* c = Find(text, style.fontSize, style.color);
  if (!c) return;
  c->lastFrame = s.frame;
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
  SDL_Rect dst{static_cast<int>(x), static_cast<int>(y), c->w, c->h};
  SDL_RenderSetClipRect(s.renderer, &clip);
  SDL_RenderCopy(s.renderer, c->texture, nullptr, &dst);
  SDL_RenderSetClipRect(s.renderer, nullptr);
}

Vector2 Gui::MeasureText(std::string_view text, int fontSize) {
  TTF_Font* font = fontSize > 0 ? Font(fontSize) : nullptr;
  if (!font) return {};
  std::string copy(text);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, copy.c_str(), &w, &h) != 0) return {};
  return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace engine
