/*
 * Turns the text of a ranking reply into a RankRes. The Read helpers leave their target untouched
 * when a key is missing and throw when its value has the wrong kind. CreateFromJSON catches these
 * errors together with the parser's own, so one bad entry rejects the whole reply.
 */
#include "online/RankRes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace reef {
namespace {

using nlohmann::json;

// A known key of the wrong kind is a parse error; a missing one keeps the default.
void ReadInt(const json& j, const char* key, int& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_number()) throw json::type_error::create(302, std::string("\"") + key + "\" is not a number", &j);
  // Clamped into int: a huge number must not overflow the conversion.
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  // Tested first because is_number_integer is also true for unsigned values, and a huge one would
  // not fit the signed 64-bit read below. 3000000000 arrives here and becomes 2147483647.
  if (it->is_number_unsigned()) {
    out = static_cast<int>(std::min<std::uint64_t>(it->get<std::uint64_t>(), static_cast<std::uint64_t>(hi)));
  } else if (it->is_number_integer()) {
    out = static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), static_cast<std::int64_t>(lo),
                                                   static_cast<std::int64_t>(hi)));
  } else {
    const double d = it->get<double>();
    // Clamping leaves NaN as it is, and converting NaN to int is undefined, so it becomes 0.
    // Fractions are cut off: 12.7 gives 12.
    out = std::isnan(d) ? 0 : static_cast<int>(std::clamp(d, lo, hi));
  }
}

void ReadString(const json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_string()) throw json::type_error::create(302, std::string("\"") + key + "\" is not a string", &j);
  out = it->get<std::string>();
}

void ReadInfo(const json& j, RankInfo& out) {
  if (!j.is_object()) throw json::type_error::create(302, "an entry is not an object", &j);
  ReadString(j, "nickName", out.nickName);
  ReadInt(j, "clearTime", out.clearTime);
  ReadInt(j, "rank", out.rank);
  ReadString(j, "userId", out.userId);
  if (auto it = j.find("replay"); it != j.end()) {
    if (!it->is_boolean()) throw json::type_error::create(302, "\"replay\" is not true or false", &j);
    out.replay = it->get<bool>();
  }
}

}  // namespace

std::optional<RankRes> RankRes::CreateFromJSON(std::string_view jsonString, std::string* error) {
  try {
    const json j = json::parse(jsonString);
    if (!j.is_object()) {
      if (error) *error = "the reply is not a JSON object";
      return std::nullopt;
    }
    RankRes res;
    ReadInt(j, "result", res.result);
    if (auto it = j.find("topTen"); it != j.end()) {
      if (!it->is_array()) throw json::type_error::create(302, "\"topTen\" is not an array", &j);
      // Each entry is appended with its defaults and filled in place; if one throws, the partly
      // filled res is dropped with it.
      for (const json& e : *it) ReadInfo(e, res.topTen.emplace_back());
    }
    // Without this key myRank keeps rank 0, which marks an empty entry.
    if (auto it = j.find("myRank"); it != j.end()) ReadInfo(*it, res.myRank);
    return res;
  } catch (const json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace reef
