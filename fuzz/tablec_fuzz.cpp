// Any text given to the table compiler is either refused with a positioned error or compiled
// into a table that loads back with the same rows and values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/gmTable.h"
#include "tools/tablec/TableSource.h"
#include "tools/tablec/TableSourceError.h"
#include "tools/tablec/TableWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  reef::tablec::TableSource source;
  try {
    source = reef::tablec::ParseTableCsv(text, "fuzz.csv");
  } catch (const reef::tablec::TableSourceError& e) {
    if (e.Line() < 1 || e.Column() < 1) __builtin_trap();
    return 0;
  }
  reef::gmTable t;
  if (!t.Load(reef::tablec::WriteTable(source), "fuzz")) __builtin_trap();
  if (t.GetItemCount() != static_cast<int>(source.rows.size())) __builtin_trap();
  for (std::size_t r = 0; r < source.rows.size(); ++r) {
    const reef::tablec::TableRow& row = source.rows[r];
    if (t.Index2ItemID(static_cast<int>(r)) != row.id) __builtin_trap();
    for (std::size_t f = 0; f < source.fields.size(); ++f) {
      const reef::gmTableValue* v = t.FindValue(row.id, source.fields[f].name);
      if (v == nullptr || *v != row.values[f]) __builtin_trap();
    }
  }
  return 0;
}
