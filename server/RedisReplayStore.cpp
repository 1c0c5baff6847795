/*
 * Holds claimed times and uploaded replays in Redis and moves a replay through its states.
 * HoldClaim records a time, StoreUpload accepts a replay only for the time that claim holds and
 * files it as pending, TakeForVerification lets one server at a time work on it, and SetState
 * files the result and ends that lease. The scripts refer to keys and arguments by number, so the
 * lists passed from C++ must keep the scripts' order. Commands run one after another on one
 * connection under mu_; a failed one comes back as null.
 */
#include "server/RedisReplayStore.h"

#include <fmt/format.h>

#include <charconv>

namespace rankd {
namespace {

// KEYS: claim:U, replay:U. ARGV: nick, time, ts, now. 0 held, 1 not above the verified best,
// 2 an old ts.
constexpr const char* kHoldScript = R"lua(
local last = redis.call('HGET', KEYS[1], 'ts')
local ts = tonumber(ARGV[3])
if last and ts ~= 0 and ts <= tonumber(last) then return 2 end
local r = redis.call('HMGET', KEYS[2], 'state', 'time')
if r[1] == 'verified' and tonumber(r[2]) >= tonumber(ARGV[2]) then return 1 end
redis.call('HSET', KEYS[1], 'nick', ARGV[1], 'time', ARGV[2], 'ts', ARGV[3], 'now', ARGV[4])
return 0
)lua";

// KEYS: uploadts, seeds, claim:U, replay:U, replays:pending, :verified, :refused, :unverifiable,
// verified. ARGV: user, ts, seed, time, busy, hash, points, nick, uploaded, bytes.
constexpr const char* kUploadScript = R"lua(
local last = redis.call('HGET', KEYS[1], ARGV[1])
if last and tonumber(ARGV[2]) <= tonumber(last) then return 'replayed' end
local owner = redis.call('HGET', KEYS[2], ARGV[3])
if owner then
  if owner == ARGV[1] then return 'seed used' end
  return 'seed of other'
end
redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
if ARGV[5] == '1' then return 'busy' end
local claimed = redis.call('HGET', KEYS[3], 'time')
if not claimed or tonumber(claimed) ~= tonumber(ARGV[4]) then return 'no claim' end
redis.call('HSET', KEYS[2], ARGV[3], ARGV[1])
for i = 5, 8 do redis.call('ZREM', KEYS[i], ARGV[1]) end
redis.call('HDEL', KEYS[9], ARGV[1])
redis.call('DEL', KEYS[4])
redis.call('HSET', KEYS[4], 'state', 'pending', 'reason', '', 'hash', ARGV[6], 'seed', ARGV[3], 'time', ARGV[4],
           'points', ARGV[7], 'nick', ARGV[8], 'ts', ARGV[2], 'uploaded', ARGV[9], 'bytes', ARGV[10])
redis.call('ZADD', KEYS[5], ARGV[9], ARGV[1])
return 'stored'
)lua";

// KEYS: replay:U, replays:pending, :verified, :refused, :unverifiable, verified, claim:U,
// verifying:U. ARGV: user, state (2 to 5: the index of its set), state text, reason. 1 when the
// replay exists.
constexpr const char* kStateScript = R"lua(
redis.call('DEL', KEYS[8])
if ARGV[3] == 'verified' then redis.call('DEL', KEYS[7]) end
if redis.call('EXISTS', KEYS[1]) == 0 then return 0 end
redis.call('HSET', KEYS[1], 'state', ARGV[3], 'reason', ARGV[4])
local f = redis.call('HMGET', KEYS[1], 'uploaded', 'time')
for i = 2, 5 do redis.call('ZREM', KEYS[i], ARGV[1]) end
redis.call('ZADD', KEYS[tonumber(ARGV[2])], f[1], ARGV[1])
if ARGV[3] == 'verified' then redis.call('HSET', KEYS[6], ARGV[1], f[2]) else redis.call('HDEL', KEYS[6], ARGV[1]) end
return 1
)lua";

constexpr ReplayState kStates[] = {ReplayState::Pending, ReplayState::Verified, ReplayState::Refused,
                                   ReplayState::Unverifiable};

// HMGET answers nil for an absent field, so anything but a string counts as 0. Text without a
// number, or with one out of range, leaves v at 0 too.
std::int64_t Int(const redisReply* r) {
  if (!r || r->type != REDIS_REPLY_STRING) return 0;
  std::int64_t v = 0;
  std::from_chars(r->str, r->str + r->len, v);
  return v;
}

// Seeds need the unsigned range: 9223372036854775808 is too large for Int, which would read it as
// 0.
std::uint64_t Unsigned(const redisReply* r) {
  if (!r || r->type != REDIS_REPLY_STRING) return 0;
  std::uint64_t v = 0;
  std::from_chars(r->str, r->str + r->len, v);
  return v;
}

// Copies by length, so replay content with zero bytes stays whole; nil becomes an empty string.
std::string Text(const redisReply* r) {
  return r && r->type == REDIS_REPLY_STRING ? std::string(r->str, r->len) : std::string();
}

}  // namespace

RedisReplayStore::RedisReplayStore(std::string host, int port, std::string key)
    : host_(std::move(host)), port_(port), key_(std::move(key)) {}

RedisReplayStore::~RedisReplayStore() {
  if (ctx_) redisFree(ctx_);
}

// The lock covers the whole exchange, so the reply read belongs to the command just sent and ctx_
// is not replaced under another caller. The caller owns the reply and may use it after the lock is
// gone.
RedisReplayStore::ReplyPtr RedisReplayStore::Command(const std::vector<std::string>& args) {
  std::lock_guard lock(mu_);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // hiredis does not recover a context once err is set, so it is replaced, as is one that failed
    // to connect in an earlier call.
    if (!ctx_ || ctx_->err) {
      if (ctx_) redisFree(ctx_);
      timeval timeout{2, 0};
      ctx_ = redisConnectWithTimeout(host_.c_str(), port_, timeout);
      if (!ctx_ || ctx_->err) {
        errors_.Note(fmt::format("connect {}:{} failed: {}", host_, port_, ctx_ ? ctx_->errstr : "out of memory"));
        return ReplyPtr(nullptr, freeReplyObject);
      }
      redisSetTimeout(ctx_, timeout);
    }
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    for (const std::string& a : args) {
      argv.push_back(a.data());
      lens.push_back(a.size());
    }
    ReplyPtr r(static_cast<redisReply*>(redisCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lens.data())),
               freeReplyObject);
    // Redis did answer, so the connection is kept and the command is not tried again; callers see
    // null, as for a lost connection.
    if (r && r->type == REDIS_REPLY_ERROR) {
      errors_.Note("command failed: " + std::string(r->str, r->len));
      return ReplyPtr(nullptr, freeReplyObject);
    }
    if (r) return r;
    // The connection broke: a script that may have run is not sent again, a read is.
    errors_.Note(std::string("command failed: ") + ctx_->errstr);
    if (args.front() == "EVAL") break;
  }
  return ReplyPtr(nullptr, freeReplyObject);
}

// The script compares the claim with a verified replay, not with the time of an earlier claim:
// with 500 verified, 500 is Unchanged and 501 is Improved. An accepted claim overwrites the one
// before. A ts of 0 skips the check against the held claim's ts.
SubmitOutcome RedisReplayStore::HoldClaim(const Submission& s) {
  ReplyPtr r = Command({"EVAL", kHoldScript, "2", Key("claim:" + s.userId), Key("replay:" + s.userId), s.nickName,
                        std::to_string(s.clearTime), std::to_string(s.ts), std::to_string(s.nowMs)});
  if (!r || r->type != REDIS_REPLY_INTEGER) return SubmitOutcome::Failed;
  switch (r->integer) {
    case 0: return SubmitOutcome::Improved;
    case 1: return SubmitOutcome::Unchanged;
    default: return SubmitOutcome::Replayed;
  }
}

// For a missing key HMGET still answers four elements, all nil, so the test is on the time, which
// HoldClaim writes with every claim.
std::optional<Submission> RedisReplayStore::Claim(const std::string& userId) {
  ReplyPtr r = Command({"HMGET", Key("claim:" + userId), "nick", "time", "ts", "now"});
  if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != 4 || r->element[1]->type != REDIS_REPLY_STRING) {
    return std::nullopt;
  }
  return Submission{userId, Text(r->element[0]), static_cast<std::uint32_t>(Int(r->element[1])), Int(r->element[2]),
                    Int(r->element[3])};
}

// The script stores the ts before it looks at busy and at the claim, so an upload turned down as
// Busy or NoClaim has used up its ts: after 100, the next try needs 101 or more. The seed is taken
// only once the claimed time matches, so those two outcomes leave it free. A stored upload
// replaces the user's earlier replay and its verified time.
UploadOutcome RedisReplayStore::StoreUpload(const StoredReplay& u, bool busy) {
  ReplyPtr r = Command({"EVAL", kUploadScript, "9", Key("uploadts"), Key("seeds"), Key("claim:" + u.userId),
                        Key("replay:" + u.userId), StateKey(ReplayState::Pending), StateKey(ReplayState::Verified),
                        StateKey(ReplayState::Refused), StateKey(ReplayState::Unverifiable), Key("verified"),
                        u.userId, std::to_string(u.ts), std::to_string(u.seed), std::to_string(u.clearTime),
                        busy ? "1" : "0", u.contentHash, std::to_string(u.points), u.nickName,
                        std::to_string(u.uploadedMs), u.bytes});
  // A Lua string arrives as a string reply. The words below must match the script's exactly; no
  // reply or an unknown word ends as Failed.
  const std::string outcome = r && r->type == REDIS_REPLY_STATUS ? std::string(r->str, r->len) : Text(r.get());
  if (outcome == "stored") return UploadOutcome::Stored;
  if (outcome == "replayed") return UploadOutcome::ReplayedTs;
  if (outcome == "seed used") return UploadOutcome::SeedUsed;
  if (outcome == "seed of other") return UploadOutcome::SeedOfOther;
  if (outcome == "busy") return UploadOutcome::Busy;
  if (outcome == "no claim") return UploadOutcome::NoClaim;
  return UploadOutcome::Failed;
}

// The script takes the replay out of all four state sets before adding it to one, and scores it by
// its upload time again, so its place in List's order does not depend on when it was checked.
// False means that no replay exists or that the command failed.
bool RedisReplayStore::SetState(const std::string& userId, ReplayState state, const std::string& reason) {
  // This needs the enum to count from 0 in the order of the keys below: Verified as 1 gives 3, and
  // KEYS[3] is the verified set.
  const int set = 2 + static_cast<int>(state);  // the state's set among KEYS[2..5]
  ReplyPtr r = Command({"EVAL", kStateScript, "8", Key("replay:" + userId), StateKey(ReplayState::Pending),
                        StateKey(ReplayState::Verified), StateKey(ReplayState::Refused),
                        StateKey(ReplayState::Unverifiable), Key("verified"), Key("claim:" + userId),
                        Key("verifying:" + userId), userId,
                        std::to_string(set), std::string(StateText(state)), reason});
  return r && r->type == REDIS_REPLY_INTEGER && r->integer == 1;
}

// NX lets only the first server set the key, and PX makes it lapse by itself if that server never
// gets to SetState. The lease must be at least 1 ms, as Redis refuses an expiry of 0.
bool RedisReplayStore::TakeForVerification(const std::string& userId, std::chrono::milliseconds lease) {
  ReplyPtr r = Command({"SET", Key("verifying:" + userId), "1", "NX", "PX", std::to_string(lease.count())});
  return r && r->type == REDIS_REPLY_STATUS;  // OK; nil when another server has it
}

std::optional<StoredReplay> RedisReplayStore::Read(const std::string& userId, bool withBytes) {
  std::vector<std::string> cmd{"HMGET", Key("replay:" + userId), "state", "reason", "hash", "seed", "time",
                               "points", "nick", "ts", "uploaded"};
  if (withBytes) cmd.push_back("bytes");
  ReplyPtr r = Command(cmd);
  // One element comes back per field, so the command's name and key are taken off: 11 arguments
  // give 9 elements, 12 with the bytes. A missing replay shows by its nil state.
  if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != cmd.size() - 2 ||
      r->element[0]->type != REDIS_REPLY_STRING) {
    return std::nullopt;
  }
  StoredReplay out;
  out.userId = userId;
  const std::string state = Text(r->element[0]);
  for (ReplayState s : kStates)
    if (state == StateText(s)) out.state = s;
  out.reason = Text(r->element[1]);
  out.contentHash = Text(r->element[2]);
  out.seed = Unsigned(r->element[3]);
  out.clearTime = static_cast<std::uint32_t>(Int(r->element[4]));
  out.points = static_cast<std::uint32_t>(Int(r->element[5]));
  out.nickName = Text(r->element[6]);
  out.ts = Int(r->element[7]);
  out.uploadedMs = Int(r->element[8]);
  if (withBytes) out.bytes = Text(r->element[9]);
  return out;
}

std::optional<StoredReplay> RedisReplayStore::Get(const std::string& userId) { return Read(userId, true); }

std::vector<StoredReplay> RedisReplayStore::List(ReplayState state, bool withBytes) {
  std::vector<StoredReplay> out;
  ReplyPtr ids = Command({"ZREVRANGE", StateKey(state), "0", "-1"});
  if (!ids || ids->type != REDIS_REPLY_ARRAY) return out;
  // The ids come newest upload first. Each replay is then read by its own command and may have
  // changed state since the ids were fetched, so the state just read decides whether it still
  // belongs in the list.
  for (std::size_t i = 0; i < ids->elements; ++i)
    if (auto r = Read(Text(ids->element[i]), withBytes); r && r->state == state) out.push_back(std::move(*r));
  return out;
}

// Gives one time per id in the order asked, with 0 for a player without a verified time, for
// example 812, 0, 640. A failed command gives zeros throughout.
std::vector<std::uint32_t> RedisReplayStore::VerifiedTimes(const std::vector<std::string>& userIds) {
  std::vector<std::uint32_t> out(userIds.size(), 0);
  // HMGET without a field is an error in Redis, so an empty list is answered here.
  if (userIds.empty()) return out;
  std::vector<std::string> cmd{"HMGET", Key("verified")};
  cmd.insert(cmd.end(), userIds.begin(), userIds.end());
  ReplyPtr r = Command(cmd);
  if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != userIds.size()) return out;
  for (std::size_t i = 0; i < userIds.size(); ++i) out[i] = static_cast<std::uint32_t>(Int(r->element[i]));
  return out;
}

}  // namespace rankd
