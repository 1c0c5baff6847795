#pragma once
// Reads and checks one request body: a strict JSON object whose values are all strings, the
// command's keys, and the form of each value. Signatures are checked by RankService.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/Command.h"
#include "server/Rejection.h"

namespace rankd {

struct ParsedRequest {
  Command command = Command::Other;  // a known command once parsed
  std::string userId;
  std::string nickName;
  std::string clearTimeText;  // as sent: part of the signed string
  std::uint32_t clearTime = 0;
  std::string tsText;
  std::int64_t ts = 0;
  std::string sig;
  // "102" only: the replay's content hash (hex), claimed points and the file as base64url.
  std::string contentHash;
  std::string pointsText;
  std::uint32_t points = 0;
  std::string replay;
  bool hasTs = false;
  bool hasSig = false;
};

struct ParseLimits {
  std::uint32_t maxClearTime = 86400;
  bool allowUnsigned = false;  // development: any printable user id, "100" without signature
};

struct ParseResult {
  std::optional<ParsedRequest> request;
  Rejection rejection = Rejection::None;
  Command command = Command::Other;  // known as soon as "CMD" was read, also for a refusal
};

ParseResult ParseRequest(std::string_view body, const ParseLimits& limits);

}  // namespace rankd
