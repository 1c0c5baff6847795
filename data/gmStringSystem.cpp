/*
 * Loads the interface texts of five languages into one map each and answers lookups from the map
 * of the current language. Init settles the language and creates the loader, so it must run before
 * SysRestore, which reads every language up front. Switching language therefore needs no loading:
 * SetLanguage changes the value that MapOf selects by and notifies the listeners. A lookup that
 * finds no text returns a visible code or the caller's fallback, not an error.
 */
#include "data/gmStringSystem.h"
#include "framework/FrameWork.h"

#include "engine/asset/ComponentRegistry.h"

#include <pugixml.hpp>

#include <charconv>
#include <utility>
#include <stdexcept>

#include "engine/asset/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/services/Language.h"
#include "framework/gmUtility.h"

namespace reef {

// Works byte by byte. The bytes of a multi-byte UTF-8 character lie outside 'a' to 'z', so such
// characters pass through intact.
std::string gmStringSystem::ToUpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}
namespace {

// Appends the text below a node in document order, going down into nested elements and dropping
// their tags. A message made of "Press ", an element holding "A" and " now" gives "Press A now".
// Comments inside a message add nothing.
void InnerText(pugi::xml_node node, std::string& out) {
  for (pugi::xml_node c : node.children()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
      out += c.value();
    else if (c.type() == pugi::node_element)
      InnerText(c, out);
  }
}

}  // namespace

// Gives nullptr for None and for values outside the enum. LoadXml takes a std::string, which must
// not be built from a null pointer, so only the five real languages may be passed on to it.
const char* gmStringSystem::FileOf(eLANGUAGE l) {
  switch (l) {
    case eLANGUAGE::Korean: return "Tables/UIString_kor";
    case eLANGUAGE::English: return "Tables/UIString_en";
    case eLANGUAGE::Japanese: return "Tables/UIString_jp";
    case eLANGUAGE::Chinese1: return "Tables/UIString_cn1";
    case eLANGUAGE::Chinese2: return "Tables/UIString_cn2";
    default: return nullptr;
  }
}

void gmStringSystem::Init() {
  systemName = "StringSystem";
  FrameWork::gString = this;  // the framework's handle to this system
  loader = gmUtility::AddComponent<gmStringLoader>(&GetGameObject());
  engine::SecurePrefs& prefs = engine::SecurePrefs::Default();
  language = static_cast<eLANGUAGE>(prefs.GetInt("Opt_Lang", 0));
  // None, the default when nothing is stored, means no language has been chosen yet, and the
  // device decides.
  if (language == eLANGUAGE::None) {
    switch (engine::Language::Device()) {
      case engine::SystemLanguage::Korean: language = eLANGUAGE::Korean; break;
      case engine::SystemLanguage::Japanese: language = eLANGUAGE::Japanese; break;
      case engine::SystemLanguage::Chinese:
      case engine::SystemLanguage::ChineseSimplified: language = eLANGUAGE::Chinese1; break;
      // Traditional script has a file of its own.
      case engine::SystemLanguage::ChineseTraditional: language = eLANGUAGE::Chinese2; break;
      default: language = eLANGUAGE::English; break;
    }
    // Stored so that later starts take this value instead of asking the device again.
    prefs.SetInt("Opt_Lang", static_cast<int>(language));
  }
  isInit = true;
}

engine::Task gmStringSystem::SysRestore() {
  // Emptied before loading because LoadXml keeps an existing id; texts of an earlier restore would
  // otherwise win over the new ones.
  for (auto* m : {&_dicStringList_kor, &_dicStringList_en, &_dicStringList_jp, &_dicStringList_cn1, &_dicStringList_cn2})
    m->clear();
  // A damaged file is logged and the other languages still load, so that the log names every
  // damaged file; the system stays unavailable when one failed.
  bool failed = false;
  const std::pair<eLANGUAGE, std::map<std::int32_t, std::string>*> files[] = {
      {eLANGUAGE::Korean, &_dicStringList_kor},     {eLANGUAGE::English, &_dicStringList_en},
      {eLANGUAGE::Japanese, &_dicStringList_jp},    {eLANGUAGE::Chinese1, &_dicStringList_cn1},
      {eLANGUAGE::Chinese2, &_dicStringList_cn2}};
  for (const auto& [l, dic] : files) {
    try {
      LoadXml(FileOf(l), *dic);
    } catch (const std::exception& e) {
      engine::Log::Error("StringSystem: {}", e.what());
      failed = true;
    }
  }
  isAvailable = !failed;
  co_await engine::NextFrame{};
}

void gmStringSystem::LoadXml(const std::string& fileName, std::map<std::int32_t, std::string>& dicString) {
  std::shared_ptr<engine::TextAsset> asset = loader ? loader->LoadAsset<engine::TextAsset>(fileName) : nullptr;
  // A missing file is not treated as damage: the map stays empty and lookups in that language use
  // their fallbacks.
  if (!asset) return;
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(asset->Bytes().data(), asset->Bytes().size());
  if (!parsed) throw std::runtime_error(fileName + " does not parse: " + parsed.description());
  pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "messages") return;
  for (pugi::xpath_node node : root.select_nodes(".//message")) {
    pugi::xml_attribute mid = node.node().attribute("mid");
    if (!mid) throw std::runtime_error(fileName + ": a message without mid");
    std::string_view text = mid.value();
    std::int32_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The number must fill the whole attribute. For "12a" the conversion stops at 'a', short of
    // the end, and the file is refused; so are an empty mid, a leading space or plus sign, and a
    // value beyond 32 bits. A minus sign is accepted.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
      throw std::runtime_error(fileName + ": mid '" + std::string(text) + "' is not a decimal integer");
    if (dicString.contains(id)) continue;
    std::string inner;
    InnerText(node.node(), inner);
    dicString.emplace(id, std::move(inner));
  }
}

// Kept in step with FileOf and the list in SysRestore: a new language needs an entry in all three.
const std::map<std::int32_t, std::string>* gmStringSystem::MapOf(eLANGUAGE l) const {
  switch (l) {
    case eLANGUAGE::Korean: return &_dicStringList_kor;
    case eLANGUAGE::English: return &_dicStringList_en;
    case eLANGUAGE::Japanese: return &_dicStringList_jp;
    case eLANGUAGE::Chinese1: return &_dicStringList_cn1;
    case eLANGUAGE::Chinese2: return &_dicStringList_cn2;
    default: return nullptr;
  }
}

// Ids here are one below the message ids in the files. GetString(41) looks up message 42 and, if
// it is absent, returns "STRINGCODE: #42".
std::string gmStringSystem::GetString(int nID) const {
  const auto* map = MapOf(language);
  if (map) {
    auto it = map->find(nID + 1);
    if (it != map->end()) return it->second;
  }
  return "STRINGCODE: #" + std::to_string(nID + 1);
}

// Takes the message id as it stands, without the shift of GetString: TextOr(300, ...) and
// GetString(299) read the same message.
std::string gmStringSystem::TextOr(int mid, std::string fallback) const {
  if (const auto* map = MapOf(language))
    if (auto it = map->find(mid); it != map->end()) return it->second;
  return fallback;
}

void gmStringSystem::SetLanguage(eLANGUAGE l) {
  language = l;
  // Raised after the change, so listeners that fetch their texts again get the new language. The
  // stored "Opt_Lang" option is not written here.
  OnLanguageChanged.Raise();
}

ENGINE_REGISTER_COMPONENT(gmStringSystem, t) {}

}  // namespace reef
