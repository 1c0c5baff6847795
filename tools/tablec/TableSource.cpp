/*
 * Turns CSV text into a TableSource of typed fields and rows. ParseTableCsv has ReadCsv split the
 * text, reads the field names and types from the first record, then converts each later record
 * cell by cell with ParseValue under the type its column declared. Problems end the parse with a
 * TableSourceError that carries the cell's position, so a caller gets a complete table or none.
 */
#include "tools/tablec/TableSource.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "tools/tablec/CsvReader.h"
#include "tools/tablec/TableSourceError.h"

namespace reef::tablec {
namespace {

using FT = gmTable::FieldType;

constexpr std::array<std::pair<FT, std::string_view>, 8> kTypeNames{{
    {FT::Unknown, "Unknown"},
    {FT::String, "String"},
    {FT::Boolean, "Boolean"},
    {FT::Integer, "Integer"},
    {FT::Percent, "Percent"},
    {FT::Float, "Float"},
    {FT::Byte, "Byte"},
    {FT::Integer16, "Integer16"},
}};

// Upper bound for text lengths and for the number of fields, since WriteTable stores both as
// signed 16-bit integers.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::int16_t>::max();

// Folds ASCII letters alone, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The result is a view into the argument's characters and must not outlive them.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point that needs each length, indexed by length. The bytes C0 AF decode to
    // 0x2F, below the 0x80 a two-byte form starts at, so they are refused as overlong.
    constexpr std::array<std::uint32_t, 5> kMin{0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

// Parses into a long long and then checks the range of Int, so "300" fails for a byte instead of
// wrapping to 44. from_chars takes no leading plus, hence the strip, and the end check refuses
// trailing text as in "12a". On failure out keeps its old value.
template <typename Int>
bool ParseInt(std::string_view text, Int& out) {
  text = Trim(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return false;
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) return false;
  out = static_cast<Int>(v);
  return true;
}

bool ParseFloat(std::string_view text, float& out) {
  text = Trim(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars also reads "inf" and "nan", which isfinite turns down.
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

[[noreturn]] void Fail(std::string_view file, const CsvCell& cell, const std::string& message) {
  throw TableSourceError(file, cell.line, cell.column, message);
}

// The C++ type returned picks the alternative held by the gmTableValue, and WriteTable throws if
// it does not match the field type, so the two switches have to agree. An empty cell fails for the
// number and Boolean types but is a valid empty String.
gmTableValue ParseValue(std::string_view file, const CsvCell& cell, const TableField& field) {
  const std::string bad = "bad " + std::string(FieldTypeName(field.type)) + " value \"" +
                          cell.text + "\" for field " + field.name;
  switch (field.type) {
    case FT::Unknown:
    case FT::Integer: {
      std::int32_t v = 0;
      if (!ParseInt(cell.text, v)) Fail(file, cell, bad + " (a whole number is expected)");
      return v;
    }
    case FT::Boolean: {
      const std::string_view t = Trim(cell.text);
      if (EqualsNoCase(t, "true")) return true;
      if (EqualsNoCase(t, "false")) return false;
      std::int32_t v = 0;
      if (!ParseInt(cell.text, v)) Fail(file, cell, bad + " (true, false or a number is expected)");
      return v != 0;
    }
    // The number is kept as written: "50" becomes 50.0 for Percent as well, and "50%" is refused.
    case FT::Percent:
    case FT::Float: {
      float v = 0;
      if (!ParseFloat(cell.text, v)) Fail(file, cell, bad + " (a finite number is expected)");
      return v;
    }
    case FT::Byte: {
      std::uint8_t v = 0;
      if (!ParseInt(cell.text, v)) Fail(file, cell, bad + " (0 to 255 is expected)");
      return v;
    }
    case FT::Integer16: {
      std::int16_t v = 0;
      if (!ParseInt(cell.text, v)) Fail(file, cell, bad + " (-32768 to 32767 is expected)");
      return v;
    }
    // Text is kept untrimmed, unlike the other types.
    case FT::String:
      if (!IsUtf8(cell.text)) Fail(file, cell, "the text for field " + field.name + " is not UTF-8");
      if (cell.text.size() > kMaxBytes)
        Fail(file, cell, "the text for field " + field.name + " is longer than 32767 bytes");
      return cell.text;
  }
  Fail(file, cell, "field " + field.name + " has no type");
}

}  // namespace

std::string_view FieldTypeName(gmTable::FieldType type) {
  for (const auto& [t, name] : kTypeNames)
    if (t == type) return name;
  return "?";
}

bool ParseFieldType(std::string_view name, gmTable::FieldType& type) {
  for (const auto& [t, n] : kTypeNames)
    if (EqualsNoCase(n, name)) {
      type = t;
      return true;
    }
  return false;
}

TableSource ParseTableCsv(std::string_view text, std::string_view fileName) {
  const std::vector<CsvRecord> records = ReadCsv(text, fileName);
  if (records.empty()) throw TableSourceError(fileName, 1, 1, "no header record");

  TableSource table;
  const CsvRecord& header = records.front();
  // The first header cell names the id column; a type, if given, must be a 32-bit integer.
  {
    const CsvCell& idCell = header.cells.front();
    const std::size_t colon = idCell.text.rfind(':');
    // A plain "id" passes, as do "id:Integer" and "id:Unknown"; "id:Byte" does not.
    if (colon != std::string::npos) {
      FT type{};
      if (!ParseFieldType(Trim(std::string_view(idCell.text).substr(colon + 1)), type) ||
          (type != FT::Integer && type != FT::Unknown))
        Fail(fileName, idCell, "the item id column must be of type Integer");
    }
  }
  std::unordered_map<std::string, int> seen;
  for (std::size_t c = 1; c < header.cells.size(); ++c) {
    const CsvCell& cell = header.cells[c];
    // The last colon splits the cell, so a name may contain colons: "a:b:Float" is field "a:b" of
    // type Float. Spaces are trimmed from the type but stay in the name.
    const std::size_t colon = cell.text.rfind(':');
    if (colon == std::string::npos)
      Fail(fileName, cell, "header cell \"" + cell.text + "\" is not fieldName:Type");
    TableField field;
    field.name = cell.text.substr(0, colon);
    const std::string_view typeName = Trim(std::string_view(cell.text).substr(colon + 1));
    if (field.name.empty()) Fail(fileName, cell, "a field has an empty name");
    if (!IsUtf8(field.name)) Fail(fileName, cell, "field name is not UTF-8");
    if (field.name.size() > kMaxBytes) Fail(fileName, cell, "field name is longer than 32767 bytes");
    if (!ParseFieldType(typeName, field.type))
      Fail(fileName, cell,
           "unknown type \"" + std::string(typeName) +
               "\" (Unknown, String, Boolean, Integer, Percent, Float, Byte or Integer16)");
    // The name has to be recorded before field is moved into the table below.
    if (auto [it, added] = seen.try_emplace(field.name, cell.column); !added)
      Fail(fileName, cell,
           "field " + field.name + " is already column " + std::to_string(it->second));
    table.fields.push_back(std::move(field));
  }
  if (table.fields.size() > kMaxBytes)
    throw TableSourceError(fileName, header.line, 1, "more than 32767 fields");

  std::unordered_map<std::int32_t, int> ids;  // item id -> line
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    if (record.cells.size() != header.cells.size()) {
      // Points at the first missing or surplus cell: with 4 header cells, a record of 3 reports
      // column 4 and one of 6 reports column 5. Equal counts also make the index f + 1 further
      // down valid.
      const int column = static_cast<int>(std::min(record.cells.size(), header.cells.size()) + 1);
      throw TableSourceError(fileName, record.line, column,
                             "the record has " + std::to_string(record.cells.size()) +
                                 " cells, the header " + std::to_string(header.cells.size()));
    }
    TableRow row;
    if (!ParseInt(record.cells[0].text, row.id))
      Fail(fileName, record.cells[0], "bad item id \"" + record.cells[0].text + "\"");
    // Ids are compared as numbers, so "7" and "+7" clash.
    if (auto [it, added] = ids.try_emplace(row.id, record.line); !added)
      Fail(fileName, record.cells[0],
           "item id " + std::to_string(row.id) + " is already on line " + std::to_string(it->second));
    for (std::size_t f = 0; f < table.fields.size(); ++f)
      row.values.push_back(ParseValue(fileName, record.cells[f + 1], table.fields[f]));
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace reef::tablec
