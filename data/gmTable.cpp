/*
 * Decodes a binary table in one forward pass: header, field descriptors, then rows. Nothing in the
 * file marks where a value starts, so the type codes from the descriptors determine how far each
 * read advances. Fields named through SetInverseSearchField get a map from value to item ids,
 * filled while the rows are read, which is why they must be named before Load. The lookups return
 * pointers into the table's own storage, and the next Load invalidates them.
 */
#include "data/gmTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"

namespace reef {
namespace {

// Cannot collide with a real slot, because the field count is an int16 and slots stay below 32767.
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

// What is being read, for messages; formatted only when a read fails.
struct Where {
  std::string_view part;    // "the header", "field descriptor", "row"
  long long index = -1;     // descriptor or row index
  std::string_view field;   // field name inside a row

  // For example, part "row" with index 4 and field "_Name" gives: row 4 field "_Name". An index of
  // -1 is left out.
  std::string Text() const {
    std::string text(part);
    if (index >= 0) text += " " + std::to_string(index);
    if (!field.empty()) text += " field \"" + std::string(field) + "\"";
    return text;
  }
};

// Little-endian reader over the file's bytes. Every read checks its length against the bytes
// that are left and throws a gmTableError naming the file and the part being read.
class TableReader {
 public:
  TableReader(std::span<const std::uint8_t> bytes, std::string_view fileName)
      : m_Bytes(bytes), m_szFileName(fileName) {}

  std::size_t Position() const { return m_nPos; }

  // Takes a signed position so that a negative skip can be checked before the conversion. With the
  // reader at 4, a skip of -4 moves to 0 and -5 fails. The exact end is a valid position; a read
  // from there then fails.
  void Seek(long long pos, const Where& what) {
    if (pos < 0) Fail(what.Text() + " moves before the start of the data");
    if (static_cast<unsigned long long>(pos) > m_Bytes.size())
      Fail(what.Text() + " moves past the end of the data");
    m_nPos = static_cast<std::size_t>(pos);
  }

  std::uint8_t ReadU8(const Where& what) { return Take(1, what)[0]; }

  // Combining the bytes by shifts makes the result independent of the host's byte order. Bytes FF
  // FF become 65535 and then -1.
  std::int16_t ReadI16(const Where& what) {
    const std::uint8_t* p = Take(2, what);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  }

  std::int32_t ReadI32(const Where& what) { return static_cast<std::int32_t>(ReadU32(what)); }

  float ReadF32(const Where& what) { return std::bit_cast<float>(ReadU32(what)); }

  // int16 byte count, then that many bytes of UTF-8.
  std::string ReadString(const Where& what) {
    const std::int16_t n = ReadI16(what);
    // Checked before the cast to size_t, which would turn -1 into a huge length.
    if (n < 0) Fail(what.Text() + " has a negative byte count " + std::to_string(n));
    if (n == 0) return std::string();
    const std::uint8_t* p = Take(static_cast<std::size_t>(n), what);
    return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
  }

  [[noreturn]] void Fail(const std::string& problem) const {
    throw gmTableError(m_szFileName, problem);
  }

 private:
  std::uint32_t ReadU32(const Where& what) {
    const std::uint8_t* p = Take(4, what);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }

  // Seek and this method keep m_nPos within the data, so the subtraction cannot wrap. Comparing n
  // with what is left also avoids an overflow in a sum. The returned pointer refers to the
  // caller's bytes and is not a copy.
  const std::uint8_t* Take(std::size_t n, const Where& what) {
    const std::size_t left = m_Bytes.size() - m_nPos;
    if (n > left)
      Fail("data ends inside " + what.Text() + " at offset " + std::to_string(m_nPos) +
           " (" + std::to_string(n) + " bytes needed, " + std::to_string(left) + " left)");
    const std::uint8_t* p = m_Bytes.data() + m_nPos;
    m_nPos += n;
    return p;
  }

  std::span<const std::uint8_t> m_Bytes;
  std::string_view m_szFileName;
  std::size_t m_nPos = 0;
};

// Reads one value by its type code; monostate for codes that name no type (nothing is read).
gmTableValue ReadValue(TableReader& reader, std::uint8_t code, const Where& what) {
  switch (static_cast<gmTable::FieldType>(code)) {
    case gmTable::FieldType::Unknown:
    case gmTable::FieldType::Integer: return reader.ReadI32(what);
    case gmTable::FieldType::String: return reader.ReadString(what);
    case gmTable::FieldType::Boolean: return reader.ReadI32(what) != 0;
    case gmTable::FieldType::Percent:
    case gmTable::FieldType::Float: return reader.ReadF32(what);
    case gmTable::FieldType::Byte: return reader.ReadU8(what);
    case gmTable::FieldType::Integer16: return reader.ReadI16(what);
  }
  return gmTableValue();
}

const Where kHeader{"the header"};

}  // namespace

// "a;b" adds two names and "a;" adds "a" and an empty one. For the last piece semi is npos, and
// substr cuts the oversized length to what remains. Repeated calls add to the list.
void gmTable::SetInverseSearchField(std::string_view szField) {
  std::size_t start = 0;
  while (true) {
    const std::size_t semi = szField.find(';', start);
    m_ListInverseSearchField.emplace_back(szField.substr(start, semi - start));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
}

// Leaves m_ListInverseSearchField alone: Load calls this first and still needs the names set
// beforehand.
void gmTable::Reset() {
  m_nFieldCount = 0;
  m_nDataCount = 0;
  m_ListField.clear();
  m_FieldIndex.clear();
  m_Table.clear();
  m_DicInverseSearch.clear();
  m_DicIndexToItemID.clear();
}

bool gmTable::Load(std::string_view bytes, std::string_view fileName) {
  return Load(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
              fileName);
}

bool gmTable::Load(std::span<const std::uint8_t> bytes, std::string_view fileName) {
  Reset();
  m_szFileName = fileName;
  TableReader reader(bytes, m_szFileName);

  // Header: flag, skip length and the skipped bytes, field count, row count.
  const std::int16_t flag = reader.ReadI16(kHeader);
  const std::int16_t skip = reader.ReadI16(kHeader);
  reader.Seek(static_cast<long long>(reader.Position()) + skip, Where{"the skip length"});
  m_nFieldCount = reader.ReadI16(kHeader);
  m_nDataCount = reader.ReadI32(kHeader);
  // Tested after both counts are read, so a header that is cut short throws whatever the flag. The
  // counts stay set although no rows follow.
  if (flag != 0) return false;
  if (m_nFieldCount < 0) reader.Fail("negative field count " + std::to_string(m_nFieldCount));
  if (m_nDataCount < 0) reader.Fail("negative row count " + std::to_string(m_nDataCount));

  // Field descriptors: name and type code. Indexed fields get their value map at once.
  std::vector<std::uint8_t> codes;
  std::vector<std::size_t> slots;      // per field: its position in a row, or kNoSlot
  std::vector<InverseIndex*> indexes;  // per field: its value map, or nullptr
  std::size_t slotCount = 0;
  // A repeated name is noted and reported at the first row, so a table without rows still loads
  // with one. For an indexed field the repetition fails at once.
  bool duplicateField = false;
  std::string duplicateName;
  for (int f = 0; f < m_nFieldCount; ++f) {
    const Where what{"field descriptor", f};
    std::string name = reader.ReadString(what);
    const std::uint8_t code = reader.ReadU8(what);
    const bool indexed = std::find(m_ListInverseSearchField.begin(), m_ListInverseSearchField.end(),
                                   name) != m_ListInverseSearchField.end();
    InverseIndex* index = nullptr;
    if (indexed) {
      if (code > static_cast<std::uint8_t>(FieldType::Integer16))
        reader.Fail("indexed field \"" + name + "\" has type code " + std::to_string(code) +
                    ", which holds no value");
      auto [it, added] = m_DicInverseSearch.try_emplace(name);
      if (!added) reader.Fail("two fields are named \"" + name + "\"");
      // The pointer stays valid while more fields are added, because unordered_map does not move
      // its elements when it rehashes.
      index = &it->second;
    }
    // Only fields that hold a value get a slot in the rows, so a row costs memory in proportion
    // to the bytes it was read from.
    const std::size_t slot = code <= static_cast<std::uint8_t>(FieldType::Integer16)
                                 ? slotCount++
                                 : kNoSlot;
    if (!m_FieldIndex.try_emplace(name, slot).second && !duplicateField) {
      duplicateField = true;
      duplicateName = name;
    }
    slots.push_back(slot);
    codes.push_back(code);
    indexes.push_back(index);
    m_ListField.push_back(std::move(name));
  }

  // Rows: item id, then one value per field in descriptor order.
  for (std::int32_t k = 0; k < m_nDataCount; ++k) {
    if (duplicateField) reader.Fail("two fields are named \"" + duplicateName + "\"");
    const Where what{"row", k};
    const std::int32_t id = reader.ReadI32(what);
    Row row(slotCount);
    for (std::size_t f = 0; f < codes.size(); ++f) {
      // No bytes are stored for such a field, so skipping it keeps the reader in step with the
      // data.
      if (slots[f] == kNoSlot) continue;
      gmTableValue& value = row[slots[f]];
      value = ReadValue(reader, codes[f], Where{"row", k, m_ListField[f]});
      // Ids are appended in row order, so the front of a list is the first row that holds the
      // value.
      if (indexes[f]) (*indexes[f])[value].push_back(id);
    }
    if (!m_Table.try_emplace(id, std::move(row)).second)
      reader.Fail("two rows have item id " + std::to_string(id));
    m_DicIndexToItemID.push_back(id);
  }
  return true;
}

// A row may itself have item id 0, so a result of 0 does not prove that the index is out of range.
std::int32_t gmTable::Index2ItemID(int nIndex) const {
  if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_DicIndexToItemID.size()) return 0;
  return m_DicIndexToItemID[static_cast<std::size_t>(nIndex)];
}

const gmTableValue* gmTable::FindValue(std::int32_t nItemID, std::string_view szField) const {
  const auto row = m_Table.find(nItemID);
  if (row == m_Table.end()) return nullptr;
  const auto field = m_FieldIndex.find(szField);
  if (field == m_FieldIndex.end() || field->second == kNoSlot) return nullptr;
  const gmTableValue& value = row->second[field->second];
  return std::holds_alternative<std::monostate>(value) ? nullptr : &value;
}

// The key must have the stored type as well as the value: an int32 5 finds nothing in a Byte
// field. A list that is found has at least one id, since Load creates it together with its first
// entry, and Value2ItemID relies on that when it takes the front.
const std::vector<std::int32_t>* gmTable::FindInverse(std::string_view szField,
                                                      const gmTableValue& value) const {
  const auto index = m_DicInverseSearch.find(szField);
  if (index == m_DicInverseSearch.end()) return nullptr;
  const auto ids = index->second.find(value);
  return ids == index->second.end() ? nullptr : &ids->second;
}

void gmTable::WarnMissingValue(std::int32_t nItemID, std::string_view szField) const {
  engine::Log::DevWarning("EtTable.ItemID2Value(), {} {} / {} / {}", m_szFileName, nItemID,
                          szField, m_szFileName);
}

void gmTable::WarnMissingList(std::string_view szField, const gmTableValue& value) const {
  engine::Log::DevWarning("EtTable.Value2ItemIDList(), {} / {} / {}", szField, ValueText(value),
                          m_szFileName);
}

// Booleans need their own branch before the general one, which would show them as 1 and 0. Floats
// get the shortest text that reads back to the same value, such as 0.1, and this fits the 32
// characters.
std::string gmTable::ValueText(const gmTableValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) return std::string();
        else if constexpr (std::is_same_v<V, std::string>) return v;
        else if constexpr (std::is_same_v<V, bool>) return v ? "True" : "False";
        else if constexpr (std::is_same_v<V, float>) {
          std::array<char, 32> buf{};
          const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), v).ptr;
          return std::string(buf.data(), end);
        } else return std::to_string(static_cast<long long>(v));
      },
      value);
}

}  // namespace reef
