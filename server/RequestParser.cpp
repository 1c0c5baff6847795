#include "server/RequestParser.h"

#include <nlohmann/json.hpp>

#include <unicode/uchar.h>

#include <array>
#include <charconv>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ranking/RequestSigning.h"

namespace rankd {
namespace {

using json = nlohmann::json;

// Accepts exactly one flat object of string values; anything else stops the parse.
class FlatObjectReader : public nlohmann::json_sax<json> {
 public:
  std::vector<std::pair<std::string, std::string>> pairs;
  Rejection rejection = Rejection::None;

  bool null() override { return Fail(Rejection::NonStringValue); }
  bool boolean(bool) override { return Fail(Rejection::NonStringValue); }
  bool number_integer(number_integer_t) override { return Fail(Rejection::NonStringValue); }
  bool number_unsigned(number_unsigned_t) override { return Fail(Rejection::NonStringValue); }
  bool number_float(number_float_t, const string_t&) override {
    return Fail(Rejection::NonStringValue);
  }
  bool binary(binary_t&) override { return Fail(Rejection::NonStringValue); }
  bool string(string_t& val) override {
    if (depth_ != 1 || !expectValue_) return Fail(Rejection::NotAnObject);
    pairs.back().second = std::move(val);
    expectValue_ = false;
    return true;
  }
  bool start_object(std::size_t) override {
    if (depth_ != 0) return Fail(Rejection::NonStringValue);
    ++depth_;
    return true;
  }
  bool key(string_t& val) override {
    // One look-up per key: a body of many keys costs linear time, not quadratic.
    if (!seen_.insert(val).second) return Fail(Rejection::DuplicateKey);
    pairs.emplace_back(std::move(val), std::string());
    expectValue_ = true;
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    return Fail(depth_ == 0 ? Rejection::NotAnObject : Rejection::NonStringValue);
  }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return Fail(Rejection::MalformedJson);
  }

 private:
  bool Fail(Rejection r) {
    if (rejection == Rejection::None) rejection = depth_ == 0 && r == Rejection::NonStringValue
                                                      ? Rejection::NotAnObject
                                                      : r;
    return false;
  }
  int depth_ = 0;
  bool expectValue_ = false;
  std::unordered_set<std::string> seen_;
};

// Decimal digits only, at most maxDigits of them; nullopt otherwise.
std::optional<std::uint64_t> ParseDigits(std::string_view s, std::size_t maxDigits) {
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

bool IsDevelopmentUserId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (unsigned char c : id) {
    if (c < 0x21 || c > 0x7e) return false;
  }
  return true;
}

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

ParseResult ParseRequest(std::string_view body, const ParseLimits& limits) {
  ParseResult out;
  // JSON has no place for a raw NUL; the reader would take it for the end of the text and
  // accept whatever follows it.
  if (body.find('\0') != std::string_view::npos) {
    out.rejection = Rejection::MalformedJson;
    return out;
  }
  FlatObjectReader reader;
  const bool parsed = json::sax_parse(body.begin(), body.end(), &reader);
  if (!parsed || reader.rejection != Rejection::None) {
    out.rejection = reader.rejection == Rejection::None ? Rejection::MalformedJson : reader.rejection;
    return out;
  }

  ParsedRequest req;
  bool has[6] = {};
  static constexpr std::array<std::string_view, 6> kKeys{"CMD",       "userId", "nickName",
                                                         "clearTime", "ts",     "sig"};
  std::string cmd;
  std::string* fields[6] = {&cmd, &req.userId, &req.nickName, &req.clearTimeText, &req.tsText,
                            &req.sig};
  for (auto& [k, v] : reader.pairs) {
    std::size_t i = 0;
    while (i < kKeys.size() && kKeys[i] != k) ++i;
    if (i == kKeys.size()) {
      out.rejection = Rejection::UnknownKey;
      return out;
    }
    has[i] = true;
    *fields[i] = std::move(v);
  }
  if (!has[0]) {
    out.rejection = Rejection::MissingKey;
    return out;
  }
  if (cmd == CommandText(Command::Submit)) {
    req.command = Command::Submit;
  } else if (cmd == CommandText(Command::Rank)) {
    req.command = Command::Rank;
  } else {
    out.rejection = Rejection::UnknownCommand;
    return out;
  }
  out.command = req.command;
  const bool submit = req.command == Command::Submit;
  req.hasTs = has[4];
  req.hasSig = has[5];
  const bool needSignature = submit && !limits.allowUnsigned;
  if (!has[1] || (submit && (!has[2] || !has[3])) ||
      (needSignature && (!req.hasTs || !req.hasSig)) || (req.hasTs != req.hasSig)) {
    out.rejection = Rejection::MissingKey;
    return out;
  }
  if (!submit && (has[2] || has[3])) {
    out.rejection = Rejection::UnknownKey;
    return out;
  }

  const bool keyForm = IsValidUserId(req.userId);
  if (!keyForm && !(limits.allowUnsigned && !req.hasSig && IsDevelopmentUserId(req.userId))) {
    out.rejection = Rejection::BadUserId;
    return out;
  }
  if (submit) {
    const auto chars = CountNickNameCharacters(req.nickName);
    if (!chars || *chars < 1 || *chars > 24) {
      out.rejection = Rejection::BadNickName;
      return out;
    }
    const auto t = ParseDigits(req.clearTimeText, 10);
    if (!t || *t > limits.maxClearTime) {
      out.rejection = Rejection::BadClearTime;
      return out;
    }
    req.clearTime = static_cast<std::uint32_t>(*t);
  }
  if (req.hasTs) {
    const auto ts = ParseDigits(req.tsText, 18);
    if (!ts || *ts == 0) {
      out.rejection = Rejection::BadTs;
      return out;
    }
    req.ts = static_cast<std::int64_t>(*ts);
  }
  out.request = std::move(req);
  return out;
}

}  // namespace rankd
