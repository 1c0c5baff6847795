#pragma once
// A table as authored: typed fields and rows of values, parsed from CSV. The first record names
// the id column and then one "fieldName:Type" per field (Type one of the table format's type
// names); every further record is one row, item id first. Used by tablec and its tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/gmTable.h"

namespace reef::tablec {

struct TableField {
  std::string name;
  gmTable::FieldType type = gmTable::FieldType::Integer;
};

struct TableRow {
  std::int32_t id = 0;
  std::vector<gmTableValue> values;  // one per field, of the field's stored type
};

struct TableSource {
  std::vector<TableField> fields;
  std::vector<TableRow> rows;
};

// The type name of a field type ("Integer", "Float", ...), and back (case-insensitive).
std::string_view FieldTypeName(gmTable::FieldType type);
bool ParseFieldType(std::string_view name, gmTable::FieldType& type);

// Throws TableSourceError at the first bad cell (file, line, column).
TableSource ParseTableCsv(std::string_view text, std::string_view fileName);

}  // namespace reef::tablec
