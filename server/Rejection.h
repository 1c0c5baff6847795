/*
 * Each refusal is one enumerator that doubles as an index into a constant table holding its reply
 * text, metrics label and status. Code that refuses a request passes only the enumerator around,
 * and Info() turns it into the row when the reply or a metric is needed. Enumerators and rows are
 * tied by position alone, so both lists must change together and in the same order.
 */
#pragma once
// Why the server refused a request: the short reason in the reply, its HTTP status and its
// label in /metrics.
#include <array>
#include <cstddef>
#include <string_view>

namespace rankd {

enum class Rejection {
  None,
  MalformedJson,
  NotAnObject,
  NonStringValue,
  DuplicateKey,
  UnknownKey,
  MissingKey,
  UnknownCommand,
  BadUserId,
  BadNickName,
  BadClearTime,
  BadTs,
  BadSignature,
  StaleTs,
  ReplayedTs,
  RateLimited,
  BodyTooLarge,
  NotFound,
  MethodNotAllowed,
  StoreUnavailable,
  HeadersTooLarge,
  UnsupportedEncoding,
  BadHttp,
  RequestTimeout,
  InternalError,
  TooManyConnections,
  BadReplayEncoding,
  BadReplay,
  ReplayMismatch,
  ReplayUsed,
  ReplayOfOther,
  NoClaim,
  ReplayBusy,
  ReplaysOff,
  NoReplay,
  Count
};

// Count stands last and is no refusal itself, so this size follows by itself when an enumerator is
// added before it.
inline constexpr std::size_t kRejectionCount = static_cast<std::size_t>(Rejection::Count);

struct RejectionInfo {
  std::string_view reason;  // the reply's "error" text
  std::string_view label;   // the metrics label
  int status;
};

// Row n belongs to the enumerator of value n: BadSignature is 12, so it reads row 12, "bad
// signature" with 401. Too many rows fail to compile, but a missing row does not: the rows after
// the gap shift by one and the last is left with empty texts and status 0.
inline constexpr std::array<RejectionInfo, kRejectionCount> kRejections{{
    {"", "none", 200},
    {"malformed JSON", "malformed_json", 400},
    {"body is not a JSON object", "not_an_object", 400},
    {"every value must be a string", "non_string_value", 400},
    {"duplicate key", "duplicate_key", 400},
    {"unknown key", "unknown_key", 400},
    {"missing key", "missing_key", 400},
    {"unknown CMD", "unknown_command", 400},
    {"invalid userId", "bad_user_id", 400},
    {"invalid nickName", "bad_nick_name", 400},
    {"invalid clearTime", "bad_clear_time", 400},
    {"invalid ts", "bad_ts", 400},
    {"bad signature", "bad_signature", 401},
    {"ts too far from server time", "stale_ts", 401},
    {"ts already used", "replayed_ts", 401},
    {"rate limit exceeded", "rate_limited", 429},
    {"body too large", "body_too_large", 413},
    {"not found", "not_found", 404},
    {"method not allowed", "method_not_allowed", 405},
    {"store unavailable", "store_unavailable", 503},
    {"headers too large", "headers_too_large", 431},
    {"content encoding not accepted", "unsupported_encoding", 415},
    {"bad request", "bad_http", 400},
    {"request took too long", "request_timeout", 408},
    {"internal error", "internal_error", 500},
    {"too many connections", "too_many_connections", 503},
    {"replay is not base64url", "bad_replay_encoding", 400},
    {"replay refused", "bad_replay", 400},
    {"replay does not match the request", "replay_mismatch", 400},
    {"replay already uploaded", "replay_used", 409},
    {"replay of another player", "replay_of_other", 409},
    {"no claimed best of this time", "no_claim", 409},
    {"another replay of this player is being verified", "replay_busy", 409},
    {"replays are not taken here", "replays_off", 404},
    {"no replay for this player", "no_replay", 404},
}};

// The index is not checked, so r must be a real enumerator below Count.
inline const RejectionInfo& Info(Rejection r) { return kRejections[static_cast<std::size_t>(r)]; }

}  // namespace rankd
