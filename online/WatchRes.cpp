/*
 * Turns the text of a ranking reply into a WatchRes. The checks run in a fixed order (JSON object,
 * result 1, replay text, base64url), and the first that fails ends the call with its reason. The
 * remaining fields are optional and fall back to an empty string or 0.
 */
#include "online/WatchRes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "ranking/RequestSigning.h"

namespace reef {
namespace {

using nlohmann::json;

std::string StringOf(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Clamps in 64 bits before narrowing: -5 becomes 0 and 3000000000 becomes 2147483647, while 2.5 is
// no integer and gives 0.
int IntOf(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, std::numeric_limits<int>::max()));
}

}  // namespace

std::optional<WatchRes> WatchRes::CreateFromJSON(std::string_view jsonString, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<WatchRes> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // With exceptions off, malformed text gives a discarded value, which the is_object() test
  // rejects.
  const json j = json::parse(jsonString, nullptr, false);
  if (!j.is_object()) return fail("the reply is not a JSON object");
  auto result = j.find("result");
  if (result == j.end() || !result->is_number() || *result != 1) {
    const std::string refused = StringOf(j, "error");
    return fail(refused.empty() ? "the reply is not a run" : refused);
  }
  auto replay = j.find("replay");
  if (replay == j.end() || !replay->is_string()) return fail("the reply holds no replay");
  std::optional<std::string> bytes = rankd::Base64UrlDecode(replay->get<std::string>());
  if (!bytes) return fail("the replay is not base64url");
  WatchRes res;
  res.userId = StringOf(j, "userId");
  res.nickName = StringOf(j, "nickName");
  res.clearTime = IntOf(j, "clearTime");
  res.points = IntOf(j, "points");
  res.contentHash = StringOf(j, "contentHash");
  res.replay = std::move(*bytes);
  return res;
}

}  // namespace reef
