/*
 * Maps a locale string to one of the languages the game distinguishes. Device takes the forced
 * setting if there is one, else the system's first preferred locale, and hands it to FromLocale.
 * That splits the string into lower-case parts, matches the first as the language and, for
 * Chinese, reads script or region from the rest. Whatever is not recognised becomes Other.
 */
#include "engine/services/Language.h"

#include <SDL2/SDL_locale.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/core/Settings.h"

namespace engine {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "zh_TW.UTF-8@x" → {"zh", "tw"}; the encoding and modifier are dropped.
std::vector<std::string> Parts(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  std::vector<std::string> parts;
  while (!locale.empty()) {
    const size_t cut = locale.find_first_of("-_");
    // A separator at the front gives no part, so "zh__TW" still yields "zh" and "tw".
    if (cut != 0) parts.push_back(Lower(locale.substr(0, cut)));
    if (cut == std::string_view::npos) break;
    locale.remove_prefix(cut + 1);
  }
  return parts;
}

SystemLanguage Chinese(const std::vector<std::string>& parts) {
  // Starts after the language, and the first known part decides: "zh-Hant-CN" is Traditional,
  // while plain "zh" falls through to the general value.
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p == "hant" || p == "tw" || p == "hk" || p == "mo") return SystemLanguage::ChineseTraditional;
    if (p == "hans" || p == "cn" || p == "sg" || p == "my") return SystemLanguage::ChineseSimplified;
  }
  return SystemLanguage::Chinese;
}

}  // namespace

SystemLanguage Language::FromLocale(std::string_view locale) {
  const std::vector<std::string> parts = Parts(locale);
  // Nothing is left of an empty string or of one like ".UTF-8".
  if (parts.empty()) return SystemLanguage::Other;
  const std::string& lang = parts[0];
  if (lang == "ko" || lang == "kor") return SystemLanguage::Korean;
  if (lang == "ja" || lang == "jpn") return SystemLanguage::Japanese;
  if (lang == "en" || lang == "eng") return SystemLanguage::English;
  if (lang == "zh" || lang == "zho" || lang == "chi") return Chinese(parts);
  return SystemLanguage::Other;
}

SystemLanguage Language::Device() {
  const std::string forced = Settings::Get().String("device.language");
  if (!forced.empty()) return FromLocale(forced);
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return SystemLanguage::Other;
  SystemLanguage result = SystemLanguage::Other;
  // SDL lists locales by preference and only the first is used. Its country may be null, and the
  // language then stands alone.
  if (locales[0].language) {
    std::string locale = locales[0].language;
    if (locales[0].country) locale += std::string("_") + locales[0].country;
    result = FromLocale(locale);
  }
  // The list is a single allocation, so one free releases it; the strings were copied out before.
  SDL_free(locales);
  return result;
}

const char* Language::Name(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::English: return "English";
    case SystemLanguage::Korean: return "Korean";
    case SystemLanguage::Japanese: return "Japanese";
    case SystemLanguage::Chinese: return "Chinese";
    case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
    case SystemLanguage::Other: break;
  }
  return "Other";
}

}  // namespace engine
