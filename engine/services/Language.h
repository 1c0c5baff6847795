#pragma once
// Language: the device's language as the game's text choice needs it. Taken from the setting
// "device.language" when it is set (a locale such as "ja", "zh-Hant", "zh_TW.UTF-8"), otherwise
// from the first of SDL's preferred locales.
#include <string_view>

namespace engine {

enum class SystemLanguage {
  Other,
  English,
  Korean,
  Japanese,
  Chinese,             // Chinese whose script cannot be told
  ChineseSimplified,
  ChineseTraditional,
};

class Language {
 public:
  static SystemLanguage Device();
  // "ko", "ko_KR", "zh-Hans", "zh_TW.UTF-8", "zh-Hant-HK", "en-US"... Case does not matter.
  static SystemLanguage FromLocale(std::string_view locale);
  static const char* Name(SystemLanguage language);
  static bool IsChinese(SystemLanguage l) {
    return l == SystemLanguage::Chinese || l == SystemLanguage::ChineseSimplified ||
           l == SystemLanguage::ChineseTraditional;
  }
};

}  // namespace engine
