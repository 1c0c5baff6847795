/*
 * Turns a request body into a ParsedRequest or into the first Rejection met. A SAX reader collects
 * the key and value pairs of one flat object, and ParseRequest then sorts them into fields, finds
 * the command, checks which keys it needs or forbids, and last checks the form of the values. The
 * order decides which reason a body with several faults gets. The numbers are converted here,
 * while their text is kept as sent beside them.
 */
#include "server/RequestParser.h"

#include "ranking/NickName.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <limits>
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
  // Set by the first failing callback; None after a failed parse would mean that no callback gave
  // a reason.
  Rejection rejection = Rejection::None;

  bool null() override { return Fail(Rejection::NonStringValue); }
  bool boolean(bool) override { return Fail(Rejection::NonStringValue); }
  bool number_integer(number_integer_t) override { return Fail(Rejection::NonStringValue); }
  bool number_unsigned(number_unsigned_t) override { return Fail(Rejection::NonStringValue); }
  bool number_float(number_float_t, const string_t&) override {
    return Fail(Rejection::NonStringValue);
  }
  bool binary(binary_t&) override { return Fail(Rejection::NonStringValue); }
  // Key and value arrive as separate events, so the value fills the pair that key() has just
  // appended. A string at depth 0, such as the body "x", has no pair to fill and is refused before
  // pairs.back() is touched.
  bool string(string_t& val) override {
    if (depth_ != 1 || !expectValue_) return Fail(Rejection::NotAnObject);
    pairs.back().second = std::move(val);
    expectValue_ = false;
    return true;
  }
  bool start_object(std::size_t) override {
    // Depth 1 means a value is itself an object, as in {"a":{}}; refusing it here keeps depth_ at
    // 0 or 1.
    if (depth_ != 0) return Fail(Rejection::NonStringValue);
    ++depth_;
    return true;
  }
  bool key(string_t& val) override {
    // One look-up per key: a body of many keys costs linear time, not quadratic.
    if (!seen_.insert(val).second) return Fail(Rejection::DuplicateKey);
    // val may be moved only now, since the insert above had to copy it into seen_ first.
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
  // Returning false makes the parser stop at once. A non-string value at depth 0 is the whole
  // body, so the body 5 is reported as NotAnObject, while {"a":5} stays NonStringValue.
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
  // The length limit also rules out overflow: callers allow at most 18 digits, and 64 bits hold
  // any such number. Leading zeros pass, so "007" gives 7.
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// One to 64 visible ASCII characters; a space, control characters and bytes above 0x7e are
// refused.
bool IsDevelopmentUserId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (unsigned char c : id) {
    if (c < 0x21 || c > 0x7e) return false;
  }
  return true;
}

}  // namespace


ParseResult ParseRequest(std::string_view body, const ParseLimits& limits) {
  ParseResult out;
  // JSON has no place for a raw NUL; the reader would take it for the end of the text and
  // accept whatever follows it.
  if (body.find('\0') != std::string_view::npos) {
    out.rejection = Rejection::MalformedJson;
    return out;
  }
  FlatObjectReader reader;
  // The parse is strict about the end of the text, so anything but whitespace after the closing
  // brace is malformed.
  const bool parsed = json::sax_parse(body.begin(), body.end(), &reader);
  if (!parsed || reader.rejection != Rejection::None) {
    out.rejection = reader.rejection == Rejection::None ? Rejection::MalformedJson : reader.rejection;
    return out;
  }

  ParsedRequest req;
  // These values index has, kKeys, fields and needs alike; a new key needs its entry at the same
  // position in all four.
  enum Key { kCmd, kUserId, kNick, kClear, kTs, kSig, kHash, kPoints, kReplay, kKeyCount };
  bool has[kKeyCount] = {};
  static constexpr std::array<std::string_view, kKeyCount> kKeys{
      "CMD", "userId", "nickName", "clearTime", "ts", "sig", "contentHash", "points", "replay"};
  std::string cmd;
  std::string* fields[kKeyCount] = {&cmd,        &req.userId, &req.nickName,   &req.clearTimeText,
                                    &req.tsText, &req.sig,    &req.contentHash, &req.pointsText,
                                    &req.replay};
  for (auto& [k, v] : reader.pairs) {
    std::size_t i = 0;
    while (i < kKeys.size() && kKeys[i] != k) ++i;
    // An unlisted key is refused before the command is looked up, so out.command is still Other in
    // that reply.
    if (i == kKeys.size()) {
      out.rejection = Rejection::UnknownKey;
      return out;
    }
    has[i] = true;
    *fields[i] = std::move(v);
  }
  if (!has[kCmd]) {
    out.rejection = Rejection::MissingKey;
    return out;
  }
  // A text that matches none of these leaves the command at Other, which the next check refuses.
  for (Command c : {Command::Submit, Command::Rank, Command::Replay, Command::Watch}) {
    if (cmd == CommandText(c)) req.command = c;
  }
  if (req.command == Command::Other) {
    out.rejection = Rejection::UnknownCommand;
    return out;
  }
  // Copied before the remaining checks, so that later refusals also carry their command.
  out.command = req.command;
  const bool submit = req.command == Command::Submit;
  const bool replay = req.command == Command::Replay;
  req.hasTs = has[kTs];
  req.hasSig = has[kSig];
  // Which keys each command carries beside CMD and userId (ts and sig are checked below).
  const bool needs[kKeyCount] = {true, true, submit, submit || replay, false, false, replay, replay, replay};
  const bool needSignature = replay || (submit && !limits.allowUnsigned);
  // ts and sig go together: one without the other counts as a missing key for every command, even
  // where neither is required. A rank request may thus carry both or none.
  bool missing = (needSignature && (!req.hasTs || !req.hasSig)) || (req.hasTs != req.hasSig);
  bool unknown = false;
  for (int i = 0; i < kKeyCount; ++i) {
    if (i == kTs || i == kSig) continue;
    missing = missing || (needs[i] && !has[i]);
    unknown = unknown || (!needs[i] && has[i]);
  }
  // Missing is tested before unknown, so a body with both faults is told about the missing key.
  if (missing) {
    out.rejection = Rejection::MissingKey;
    return out;
  }
  if (unknown) {
    out.rejection = Rejection::UnknownKey;
    return out;
  }

  const bool keyForm = IsValidUserId(req.userId);
  // The looser development form passes only for an unsigned request that is no replay, and only
  // with allowUnsigned on; a signed request always needs an id that IsValidUserId accepts.
  if (!keyForm && (replay || !(limits.allowUnsigned && !req.hasSig && IsDevelopmentUserId(req.userId)))) {
    out.rejection = Rejection::BadUserId;
    return out;
  }
  if (submit) {
    if (!IsValidNickName(req.nickName)) {
      out.rejection = Rejection::BadNickName;
      return out;
    }
    const auto t = ParseDigits(req.clearTimeText, 10);
    // Ten digits reach 9999999999, beyond 32 bits, so the range is compared in 64 bits before the
    // cast below. A time of 0 is accepted here, unlike for a replay.
    if (!t || *t > limits.maxClearTime) {
      out.rejection = Rejection::BadClearTime;
      return out;
    }
    req.clearTime = static_cast<std::uint32_t>(*t);
  }
  if (replay) {
    const auto t = ParseDigits(req.clearTimeText, 10);
    if (!t || *t == 0 || *t > limits.maxClearTime) {
      out.rejection = Rejection::BadClearTime;
      return out;
    }
    req.clearTime = static_cast<std::uint32_t>(*t);
    const auto p = ParseDigits(req.pointsText, 10);
    // Points up to 4294967295 fit; anything else, even text that is no number, is reported as a
    // mismatch, as is a malformed hash below.
    if (!p || *p > std::numeric_limits<std::uint32_t>::max()) {
      out.rejection = Rejection::ReplayMismatch;
      return out;
    }
    req.points = static_cast<std::uint32_t>(*p);
    // 32 bytes as hex make 64 digits, and only lowercase ones are taken.
    if (req.contentHash.size() != 64 ||
        req.contentHash.find_first_not_of("0123456789abcdef") != std::string::npos) {
      out.rejection = Rejection::ReplayMismatch;
      return out;
    }
  }
  if (req.hasTs) {
    // Eighteen digits stay below the largest signed 64-bit value, so the cast below cannot turn
    // negative.
    const auto ts = ParseDigits(req.tsText, 18);
    if (!ts || *ts == 0) {
      out.rejection = Rejection::BadTs;
      return out;
    }
    req.ts = static_cast<std::int64_t>(*ts);
  }
  // The request is filled only here, after the last check, so a refused body never leaves a
  // half-checked one behind.
  out.request = std::move(req);
  return out;
}

}  // namespace rankd
