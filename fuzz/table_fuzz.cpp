// Any bytes given to the table loader end in a load, a refusal or a gmTableError; a loaded table
// answers every lookup.
#include <cstddef>
#include <cstdint>
#include <span>

#include "data/gmTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reef::gmTable t;
  t.SetInverseSearchField("_Name;_Type;_Point");
  try {
    if (!t.Load(std::span(data, size), "fuzz")) return 0;
  } catch (const reef::gmTableError&) {
    return 0;
  }
  int index = 0;
  for (std::int32_t id : t.GetTableIDList()) {
    if (t.Index2ItemID(index++) != id || !t.IsExistItem(id)) __builtin_trap();
    for (const std::string& field : t.GetFieldList())
      if (const reef::gmTableValue* v = t.FindValue(id, field)) {
        (void)reef::gmTable::ValueText(*v);
        if (std::holds_alternative<std::string>(*v)) (void)t.Value2ItemID(field, std::get<std::string>(*v));
      }
  }
  return 0;
}
