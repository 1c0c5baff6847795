#include "ranking/NickName.h"

#include <unicode/uchar.h>

#include <array>
#include <cstdint>

namespace rankd {
namespace {

// Characters a name may not hold at all: controls, format characters (zero-width ones,
// bidirectional controls, tags), line and paragraph separators, private-use, unassigned and
// surrogate code points, and noncharacters. ICU's tables, so that they follow Unicode.
bool IsRefused(UChar32 cp) {
  switch (u_charType(cp)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_SURROGATE: return true;
    default: return u_hasBinaryProperty(cp, UCHAR_NONCHARACTER_CODE_POINT);
  }
}

bool IsMark(UChar32 cp) { return (U_GET_GC_MASK(cp) & U_GC_M_MASK) != 0; }

// Characters that leave no mark of their own: white space, combining marks, default-ignorable
// ones (fillers, variation selectors) and the blank Braille pattern. Allowed next to visible
// characters, but a name needs one of those.
bool IsBlank(UChar32 cp) {
  return u_isUWhiteSpace(cp) || IsMark(cp) || u_hasBinaryProperty(cp, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
         cp == 0x2800;
}

}  // namespace

std::optional<std::size_t> CountNickNameCharacters(std::string_view text) {
  std::size_t count = 0;
  std::size_t i = 0;
  bool visible = false;
  int marks = 0;  // combining marks in a row
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = 0;
    std::size_t len = 0;
    if (b0 < 0x80) {
      cp = b0;
      len = 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      cp = b0 & 0x1Fu;
      len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      cp = b0 & 0x0Fu;
      len = 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      cp = b0 & 0x07u;
      len = 4;
    } else {
      return std::nullopt;
    }
    if (i + len > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0u) != 0x80u) return std::nullopt;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr std::array<std::uint32_t, 5> kMin{0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return std::nullopt;
    const auto c = static_cast<UChar32>(cp);
    if (IsRefused(c)) return std::nullopt;
    // Marks stacked on one character draw over the names around it.
    marks = IsMark(c) ? marks + 1 : 0;
    if (marks > kMaxMarksPerCharacter) return std::nullopt;
    visible = visible || !IsBlank(c);
    ++count;
    i += len;
  }
  if (!visible) return std::nullopt;
  return count;
}

bool IsValidNickName(std::string_view text) {
  const auto chars = CountNickNameCharacters(text);
  return chars && *chars >= 1 && *chars <= kMaxNickNameChars;
}

}  // namespace rankd
