/*
 * Reads an XML list of tables, loads each named file into a gmTable and keeps it under its
 * lower-cased name. Init creates the loader that SysRestore reads through, so it comes first.
 * GetTable then finds tables by the same lower-casing. Errors in the list itself throw and end the
 * restore, while a damaged table file is only logged and leaves the system unavailable at the end.
 */
#include "data/gmTableSystem.h"
#include "framework/FrameWork.h"

#include "engine/asset/ComponentRegistry.h"

#include <pugixml.hpp>

#include <cctype>
#include <stdexcept>

#include "data/gmTableError.h"
#include "engine/asset/TextAsset.h"
#include "engine/core/Log.h"
#include "framework/gmUtility.h"

namespace reef {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void gmTableSystem::Init() {
  systemName = "TableSystem";
  FrameWork::gTable = this;  // the framework's handle to this system
  loader = gmUtility::AddComponent<gmTableLoader>(&GetGameObject());
  isInit = true;
}

// The map keeps ownership. The pointer is valid until the next SysRestore, which destroys the
// tables, so callers should not hold it across one.
gmTable* gmTableSystem::GetTable(std::string_view szTableName) const {
  if (szTableName.empty()) return nullptr;
  auto it = m_DicTables.find(Lower(szTableName));
  return it == m_DicTables.end() ? nullptr : it->second.get();
}

engine::Task gmTableSystem::SysRestore() {
  m_DicTables.clear();
  std::shared_ptr<engine::TextAsset> list = loader ? loader->LoadAsset<engine::TextAsset>("Tables/TableList") : nullptr;
  // Without a list there is nothing to load; the restore ends quietly and isAvailable keeps its
  // value.
  if (!list) co_return;
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(list->Bytes().data(), list->Bytes().size());
  if (!parsed) throw std::runtime_error(std::string("Tables/TableList does not parse: ") + parsed.description());
  pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "TableList") co_return;

  // A damaged table file is logged and left out, and the others still load, so that the log
  // names every damaged file; the system stays unavailable when one failed.
  bool failed = false;
  for (pugi::xpath_node node : root.select_nodes(".//Table")) {
    pugi::xml_node table = node.node();
    pugi::xml_attribute name = table.attribute("Name");
    pugi::xml_attribute fileName = table.attribute("FileName");
    if (!name || !fileName) throw std::runtime_error("Tables/TableList: a Table without Name or FileName");
    std::shared_ptr<engine::TextAsset> asset = loader->LoadAsset<engine::TextAsset>(fileName.value());
    // A listed file that is not found is logged and skipped without setting failed, unlike one
    // that is found but damaged.
    if (!asset) {
      engine::Log::Error("Can't find Table : {}", fileName.value());
      continue;
    }
    auto t = std::make_unique<gmTable>();
    if (pugi::xml_attribute inverse = table.attribute("InverseSearchField")) t->SetInverseSearchField(inverse.value());
    bool loaded = false;
    try {
      // Fails in two ways: a damaged file throws, and an unsupported format flag returns false.
      // Both set failed and drop the table, which t frees when the pass ends.
      loaded = t->Load(std::span<const std::uint8_t>(asset->Bytes()), asset->Name());
    } catch (const gmTableError& e) {
      engine::Log::Error("Load Failed Table : {} ({}: {})", asset->Name(), fileName.value(), e.Problem());
      failed = true;
      continue;
    }
    if (!loaded) {
      engine::Log::Error("Load Failed Table : {}", asset->Name());
      failed = true;
      continue;
    }
    std::string key = Lower(name.value());
    // Compared after lower-casing, so "Fish" and "fish" count as the same table. Throwing avoids
    // an emplace that would silently drop the second one.
    if (m_DicTables.contains(key)) throw std::runtime_error("Tables/TableList names the table '" + key + "' twice");
    // Logged before the emplace, which moves both key and t away.
    engine::Log::Info("Table loaded : {} ({} rows)", key, t->GetItemCount());
    m_DicTables.emplace(std::move(key), std::move(t));
    co_await engine::NextFrame{};
  }
  isAvailable = !failed;
}

ENGINE_REGISTER_COMPONENT(gmTableSystem, t) {}

}  // namespace reef
