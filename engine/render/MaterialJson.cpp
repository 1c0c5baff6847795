/*
 * Turns texture descriptions into generated textures and back. Reading checks the keys, fills in
 * defaults and uses the resulting JSON text as a cache key, so equal descriptions share a texture
 * while something holds it. Writing searches the same cache in reverse, by pointer, which is why a
 * texture made elsewhere cannot be written.
 */
#include "engine/render/MaterialJson.h"

#include <map>
#include <string>

#include "engine/asset/JsonMembers.h"

namespace engine {
namespace {

constexpr int kMaxTextureSize = 1024;

// Live generated textures by their description (the JSON text with defaults filled in).
std::map<std::string, std::weak_ptr<Texture>>& Generated() {
  // Weak pointers keep the cache from prolonging a texture's life; an expired entry stays until
  // the next miss sweeps it out.
  static std::map<std::string, std::weak_ptr<Texture>> cache;
  return cache;
}

using json_members::Member;

}  // namespace

std::shared_ptr<Texture> TextureFromJson(const nlohmann::json& j) {
  if (j.is_null()) return nullptr;
  if (!j.is_object()) throw FieldError("a texture is a description object, got " + j.dump());
  const std::string generate = Member<std::string>(j, "generate", "");
  nlohmann::json full;
  if (generate == "caustics") {
    // An unknown key throws, so a misspelt one is reported instead of quietly leaving its default
    // in place.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "generate" && it.key() != "size" && it.key() != "base" && it.key() != "light" && it.key() != "seed")
        throw FieldError("caustics: unknown key '" + it.key() + "'");
    full = {{"generate", generate},
            {"size", Member<int>(j, "size", 128)},
            {"base", Member<Color>(j, "base", {0.55f, 0.62f, 0.6f})},
            {"light", Member<Color>(j, "light", {0.95f, 1.0f, 0.9f})},
            {"seed", Member<std::uint32_t>(j, "seed", 1)}};
  } else if (generate == "softDot") {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "generate" && it.key() != "size") throw FieldError("softDot: unknown key '" + it.key() + "'");
    full = {{"generate", generate}, {"size", Member<int>(j, "size", 32)}};
  } else {
    throw FieldError("a texture is generated: \"generate\" is \"caustics\" or \"softDot\", got " + j.dump());
  }
  const int size = full["size"].get<int>();
  if (size < 2 || size > kMaxTextureSize)
    throw FieldError("size " + std::to_string(size) + " is outside 2.." + std::to_string(kMaxTextureSize));

  auto& cache = Generated();
  // Defaults are part of the key: a softDot without a size and one with size 32 give the same
  // text, hence one texture.
  const std::string key = full.dump();
  if (auto it = cache.find(key); it != cache.end())
    if (auto live = it->second.lock()) return live;
  std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
  std::shared_ptr<Texture> texture =
      generate == "caustics"
          ? Texture::Caustics(size, full["base"].get<Color>(), full["light"].get<Color>(), full["seed"].get<std::uint32_t>())
          : Texture::SoftDot(size);
  cache[key] = texture;
  return texture;
}

nlohmann::json TextureToJson(const std::shared_ptr<Texture>& texture) {
  if (!texture) return nullptr;
  // The result is the completed description, so it also holds defaults that the template left out.
  for (const auto& [key, weak] : Generated())
    if (weak.lock() == texture) return nlohmann::json::parse(key);
  throw FieldError("the texture was not generated from a description");
}

}  // namespace engine
