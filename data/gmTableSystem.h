#pragma once
// gmTableSystem: reads the table list "Tables/TableList" at start-up, loads every data table it
// names (one per frame) and hands tables out by case-insensitive name.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "data/gmResourceAccess.h"
#include "data/gmTable.h"
#include "framework/gmISystem.h"

namespace reef {

class gmTableSystem : public gmISystem {
  ENGINE_COMPONENT(gmTableSystem)
 public:
  std::string_view SystemKind() const override { return "gmTableSystem"; }
  gmTableSystem() = default;
  gmTableSystem(const gmTableSystem& o) : gmISystem(o) {}  // tables are not copied

  void Init() override;
  engine::Task SysRestore() override;

  // The table stored under the lower-cased name, or nothing. Never logs.
  gmTable* GetTable(std::string_view szTableName) const;

  gmTableLoader* Loader() const { return loader; }
  void SetLoader(gmTableLoader* l) { loader = l; }

 private:
  std::map<std::string, std::unique_ptr<gmTable>, std::less<>> m_DicTables;
  gmTableLoader* loader = nullptr;
};

}  // namespace reef
