#pragma once
// Builds table files byte by byte for the loader tests, including damaged ones.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace reef::test {

class TableBytes {
 public:
  TableBytes& I16(std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    m_Bytes += static_cast<char>(u & 0xFF);
    m_Bytes += static_cast<char>(u >> 8);
    return *this;
  }
  TableBytes& I32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int s = 0; s < 32; s += 8) m_Bytes += static_cast<char>((u >> s) & 0xFF);
    return *this;
  }
  TableBytes& F32(float v) { return I32(std::bit_cast<std::int32_t>(v)); }
  TableBytes& U8(std::uint8_t v) {
    m_Bytes += static_cast<char>(v);
    return *this;
  }
  TableBytes& Raw(std::string_view s) {
    m_Bytes += s;
    return *this;
  }
  // int16 byte count and the bytes.
  TableBytes& Str(std::string_view s) { return I16(static_cast<std::int16_t>(s.size())).Raw(s); }
  // Format flag 0, no skipped bytes, the counts.
  TableBytes& Header(std::int16_t fields, std::int32_t rows) { return I16(0).I16(0).I16(fields).I32(rows); }
  // A field descriptor.
  TableBytes& Field(std::string_view name, std::uint8_t code) { return Str(name).U8(code); }

  const std::string& Bytes() const { return m_Bytes; }
  operator std::string_view() const { return m_Bytes; }

 private:
  std::string m_Bytes;
};

}  // namespace reef::test
