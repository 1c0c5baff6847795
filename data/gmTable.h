#pragma once
// One binary data table loaded into memory: rows keyed by item id, typed values by field name,
// and a by-value index for fields named before loading. Read-only once loaded; the table system
// owns the game's tables and every reader reaches them through it.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "data/gmTableError.h"

namespace reef {

// A value as it was stored: the alternative is the stored type (a Byte 5 is not an Integer 5).
// monostate marks a field the row holds no value for (type codes 8 and above).
using gmTableValue = std::variant<std::monostate, std::int32_t, float, bool, std::uint8_t,
                                  std::int16_t, std::string>;

// The C++ types a table value can be read as.
template <typename T>
concept gmTableReadable =
    std::same_as<T, std::int32_t> || std::same_as<T, float> || std::same_as<T, bool> ||
    std::same_as<T, std::uint8_t> || std::same_as<T, std::int16_t> || std::same_as<T, std::string>;

class gmTable {
 public:
  // Type code of a field in the file. Codes 8 to 255 name no type: nothing is read for them.
  enum class FieldType : std::uint8_t {
    Unknown = 0,  // read exactly like Integer
    String = 1,
    Boolean = 2,
    Integer = 3,
    Percent = 4,  // read exactly like Float, no scaling
    Float = 5,
    Byte = 6,
    Integer16 = 7,
  };

  // Splits at every ';' and appends each piece (untrimmed, empty pieces included). Call before Load.
  void SetInverseSearchField(std::string_view szField);

  // Reads a table file from its bytes; fileName names it in messages. False when the format flag
  // is not 0 (nothing past the header is read). A damaged file throws gmTableError and leaves the
  // table unusable.
  bool Load(std::span<const std::uint8_t> bytes, std::string_view fileName);
  bool Load(std::string_view bytes, std::string_view fileName);

  int GetItemCount() const { return m_nDataCount; }
  int GetFieldCount() const { return m_nFieldCount; }
  const std::string& FileName() const { return m_szFileName; }
  const std::vector<std::string>& GetFieldList() const { return m_ListField; }
  bool IsExistItem(std::int32_t nItemID) const { return m_Table.contains(nItemID); }
  // Item ids in the file's row order.
  const std::vector<std::int32_t>& GetTableIDList() const { return m_DicIndexToItemID; }
  // Item id of the row at a 0-based index; 0 when there is no such row.
  std::int32_t Index2ItemID(int nIndex) const;

  // The stored value, or nullptr when the row or the field's value does not exist.
  const gmTableValue* FindValue(std::int32_t nItemID, std::string_view szField) const;

  // The value of a field as T; the default of T (0, 0.0, empty) when the row, the field or a
  // value of that stored type is missing, with a development-build warning.
  template <gmTableReadable T>
  T ItemID2Value(std::int32_t nItemID, std::string_view szField) const {
    if (const gmTableValue* v = FindValue(nItemID, szField))
      if (const T* typed = std::get_if<T>(v)) return *typed;
    WarnMissingValue(nItemID, szField);
    return T{};
  }

  // First item id (row order) whose inverse-search field holds the value; -1 when the field is
  // not indexed or the value does not occur. Never logs.
  template <typename T>
  std::int32_t Value2ItemID(std::string_view szField, const T& value) const {
    const std::vector<std::int32_t>* ids = FindInverse(szField, ToValue(value));
    return ids ? ids->front() : -1;
  }

  // All item ids (row order) whose inverse-search field holds the value: the table's own list,
  // which the caller must not keep past the table's life (copy it to change it). nullptr when the
  // field is not indexed or the value does not occur, with a development-build warning if bLog.
  template <typename T>
  const std::vector<std::int32_t>* Value2ItemIDList(std::string_view szField, const T& value,
                                                    bool bLog = true) const {
    const gmTableValue key = ToValue(value);
    const std::vector<std::int32_t>* ids = FindInverse(szField, key);
    if (!ids && bLog) WarnMissingList(szField, key);
    return ids;
  }

  // The text a value is shown with in messages ("" for no value).
  static std::string ValueText(const gmTableValue& value);

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <typename V>
  using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;
  struct ValueHash {
    std::size_t operator()(const gmTableValue& v) const { return std::hash<gmTableValue>{}(v); }
  };
  using InverseIndex = std::unordered_map<gmTableValue, std::vector<std::int32_t>, ValueHash>;
  // A row holds one value per field that can hold one (type codes 0 to 7), in descriptor order.
  using Row = std::vector<gmTableValue>;

  // An absent value (a null C string) becomes "no value", which no index holds.
  template <typename T>
  static gmTableValue ToValue(const T& value) {
    if constexpr (std::is_pointer_v<T>) {
      if (value == nullptr) return gmTableValue();
    }
    if constexpr (std::is_convertible_v<const T&, std::string_view>)
      return gmTableValue(std::in_place_type<std::string>, std::string_view(value));
    else
      return gmTableValue(value);
  }

  void Reset();
  const std::vector<std::int32_t>* FindInverse(std::string_view szField,
                                               const gmTableValue& value) const;
  void WarnMissingValue(std::int32_t nItemID, std::string_view szField) const;
  void WarnMissingList(std::string_view szField, const gmTableValue& value) const;

  std::int16_t m_nFieldCount = 0;
  std::int32_t m_nDataCount = 0;
  std::string m_szFileName;
  std::vector<std::string> m_ListField;
  NameMap<std::size_t> m_FieldIndex;  // field name -> position in a row (first of a name)
  std::unordered_map<std::int32_t, Row> m_Table;
  std::vector<std::string> m_ListInverseSearchField;
  NameMap<InverseIndex> m_DicInverseSearch;
  std::vector<std::int32_t> m_DicIndexToItemID;  // row index -> item id
};

}  // namespace reef
