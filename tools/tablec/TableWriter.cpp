/*
 * Serialises a TableSource to the binary table format as a byte string. WriteTable checks the
 * counts, then emits a header, the field names and types, and the rows, passing values through
 * Expect to a ByteWriter that appends them in little-endian order. Values carry no type marks or
 * separators, so a reader needs the field list to tell them apart, and a value or row that does
 * not fit that list throws before a result is returned.
 */
#include "tools/tablec/TableWriter.h"

#include <bit>
#include <limits>
#include <stdexcept>

namespace reef::tablec {
namespace {

// The skipped bytes after the header's skip length: a tag saying what wrote the file.
constexpr std::string_view kTag = "tablec 1";

class ByteWriter {
 public:
  void I16(std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    m_Out += static_cast<char>(u & 0xFF);
    m_Out += static_cast<char>(u >> 8);
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
  void U8(std::uint8_t v) { m_Out += static_cast<char>(v); }
  void Bytes(std::string_view s) { m_Out += s; }
  // The length counts bytes, not characters, and precedes them: "hi" becomes 02 00 68 69.
  void Text(std::string_view s, std::string_view what) {
    if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
      throw std::invalid_argument(std::string(what) + " is longer than 32767 bytes");
    I16(static_cast<std::int16_t>(s.size()));
    Bytes(s);
  }
  // Moves the buffer out, so this is the last call on a writer.
  std::string Take() { return std::move(m_Out); }

 private:
  void U32(std::uint32_t u) {
    // Lowest byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) m_Out += static_cast<char>((u >> shift) & 0xFF);
  }
  std::string m_Out;
};

template <typename T>
const T& Expect(const gmTableValue& v, const TableField& field) {
  if (const T* p = std::get_if<T>(&v)) return *p;
  throw std::invalid_argument("a value of field " + field.name + " is not of the field's type");
}

}  // namespace

std::string WriteTable(const TableSource& table) {
  using FT = gmTable::FieldType;
  // The counts are checked before the casts below, which would otherwise narrow them to wrong
  // values.
  if (table.fields.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
    throw std::invalid_argument("more than 32767 fields");
  if (table.rows.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::invalid_argument("too many rows");

  ByteWriter out;
  out.I16(0);
  out.I16(static_cast<std::int16_t>(kTag.size()));
  out.Bytes(kTag);
  out.I16(static_cast<std::int16_t>(table.fields.size()));
  out.I32(static_cast<std::int32_t>(table.rows.size()));
  for (const TableField& field : table.fields) {
    out.Text(field.name, "a field name");
    // The enum's numeric value goes into the file, so renumbering FieldType changes the format.
    out.U8(static_cast<std::uint8_t>(field.type));
  }
  for (const TableRow& row : table.rows) {
    // A short or long row would shift the bytes that follow it.
    if (row.values.size() != table.fields.size())
      throw std::invalid_argument("row " + std::to_string(row.id) + " has " +
                                  std::to_string(row.values.size()) + " values for " +
                                  std::to_string(table.fields.size()) + " fields");
    out.I32(row.id);
    for (std::size_t f = 0; f < table.fields.size(); ++f) {
      const TableField& field = table.fields[f];
      const gmTableValue& v = row.values[f];
      switch (field.type) {
        case FT::Unknown:
        case FT::Integer: out.I32(Expect<std::int32_t>(v, field)); break;
        case FT::String: out.Text(Expect<std::string>(v, field), "a text of field " + field.name); break;
        // A Boolean takes four bytes, like an Integer.
        case FT::Boolean: out.I32(Expect<bool>(v, field) ? 1 : 0); break;
        case FT::Percent:
        case FT::Float: out.F32(Expect<float>(v, field)); break;
        case FT::Byte: out.U8(Expect<std::uint8_t>(v, field)); break;
        case FT::Integer16: out.I16(Expect<std::int16_t>(v, field)); break;
        default: throw std::invalid_argument("field " + field.name + " has no type");
      }
    }
  }
  return out.Take();
}

}  // namespace reef::tablec
