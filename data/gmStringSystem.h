#pragma once
// gmStringSystem: the interface texts of the five languages, answered by id in the current
// language. The language is settled once at start from the option "Opt_Lang" or the device.
#include <cstdint>
#include <map>
#include <string>

#include "data/gmResourceAccess.h"
#include "engine/core/Event.h"
#include "framework/EngineEvent.h"
#include "framework/gmISystem.h"

namespace reef {

class gmStringSystem : public gmISystem {
  ENGINE_COMPONENT(gmStringSystem)
 public:
  std::string_view SystemKind() const override { return "gmStringSystem"; }
  enum class eLANGUAGE : std::int32_t { None = 0, Korean = 1, English = 2, Japanese = 3, Chinese1 = 4, Chinese2 = 5 };

  gmStringSystem() = default;
  gmStringSystem(const gmStringSystem& o) : gmISystem(o) {}  // texts are not copied

  void Init() override;
  engine::Task SysRestore() override;

  // Loads one string file into one map (first text of an id wins). Throws on a file that does
  // not parse, a message without "mid" or a "mid" that is not a decimal integer.
  void LoadXml(const std::string& fileName, std::map<std::int32_t, std::string>& dicString);
  // The text of message id nID + 1 in the current language, else "STRINGCODE: #<nID + 1>".
  std::string GetString(int nID) const;
  // The text of message id `mid` in the current language, or `fallback` when it has none (the
  // data tables' own texts, English, are translated this way: challenges, fish names).
  std::string TextOr(int mid, std::string fallback) const;
  void SetLanguage(eLANGUAGE l);
  eLANGUAGE Language() const { return language; }

  // A text in capitals (ASCII letters only; other scripts have no case to change).
  static std::string ToUpperAscii(std::string text);

  static inline EngineEvent<> OnLanguageChanged;  // the current engine's listeners
  // Message ids of the table texts: the challenge of row k is kChallengeTextMid + k, the fish
  // of id k kFishNameMid + k.
  static constexpr int kChallengeTextMid = 200;
  static constexpr int kFishNameMid = 300;
  static const char* FileOf(eLANGUAGE l);

 private:
  const std::map<std::int32_t, std::string>* MapOf(eLANGUAGE l) const;
  eLANGUAGE language = eLANGUAGE::Korean;
  std::map<std::int32_t, std::string> _dicStringList_kor, _dicStringList_en, _dicStringList_jp,
      _dicStringList_cn1, _dicStringList_cn2;
  gmStringLoader* loader = nullptr;
};

}  // namespace reef
