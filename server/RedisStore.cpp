/*
 * Keeps players' best times in two Redis sorted sets, one for visible and one for hidden players,
 * with the nick, the moment reached and the last ts in hashes beside them. A submission waits in
 * queue_ until the writer thread sends it in a pipeline on a connection of its own and passes the
 * outcome to its callback. The other calls borrow a pooled connection through a Lease, which gives
 * it back when it goes out of scope. A checker thread tests Redis about once a second on yet
 * another connection. Shutdown lets the writer empty the queue before the checker is stopped.
 */
#include "server/RedisStore.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/Log.h"
#include "server/ThreadTuning.h"

namespace rankd {
namespace {

// A score holds the clear time above 32 bits of sequence. A double is exact for whole numbers up
// to 2^53, so the packing is exact for times below 2^21 (2097152) and sequences below 2^32.
constexpr double kTwo32 = 4294967296.0;

// KEYS: rank, hidden, nick, reached, ts, seq, the player's budget. ARGV: user, nick, clearTime,
// ts, nowMs, budget burst (0: none), budget period in ms.
// Returns 1 improved, 0 unchanged, 2 replayed "ts", -N out of budget for N more seconds. Under
// maxmemory the script fails at its first write, before it changed anything, so a failed one may
// run again.
constexpr const char* kSubmitScript = R"lua(
local user, nick, t, ts = ARGV[1], ARGV[2], tonumber(ARGV[3]), tonumber(ARGV[4])
local burst, period = tonumber(ARGV[6]), tonumber(ARGV[7])
-- The replay guard comes before the budget: a replayed body must not spend its owner's.
if ts > 0 then
  local last = redis.call('HGET', KEYS[5], user)
  if last and ts <= tonumber(last) then return 2 end
end
if burst > 0 then
  local clock = redis.call('TIME')
  local now = tonumber(clock[1]) * 1000 + math.floor(tonumber(clock[2]) / 1000)
  local b = redis.call('HMGET', KEYS[7], 'tokens', 'at')
  local tokens, at = tonumber(b[1]), tonumber(b[2])
  if not tokens then tokens, at = burst, now end
  tokens = math.min(burst, tokens + math.max(0, now - at) * burst / period)
  if tokens < 1 then return -math.max(1, math.ceil((1 - tokens) * period / burst / 1000)) end
  redis.call('HSET', KEYS[7], 'tokens', tostring(tokens - 1), 'at', tostring(now))
  redis.call('PEXPIRE', KEYS[7], period)
end
local two32 = 4294967296
local zkey = KEYS[1]
local score = redis.call('ZSCORE', KEYS[1], user)
if not score then
  score = redis.call('ZSCORE', KEYS[2], user)
  if score then zkey = KEYS[2] end
end
local best = 0
if score then best = math.floor(tonumber(score) / two32) end
if t > best then
  local seq = redis.call('INCR', KEYS[6])
  redis.call('ZADD', zkey, 'GT', string.format('%.0f', t * two32 + (two32 - 1 - seq)), user)
  redis.call('HSET', KEYS[3], user, nick)
  redis.call('HSET', KEYS[4], user, string.format('%.0f:%s', seq, ARGV[5]))
  if ts > 0 then redis.call('HSET', KEYS[5], user, ARGV[4]) end
  return 1
end
if score and ts > 0 then redis.call('HSET', KEYS[5], user, ARGV[4]) end
return 0
)lua";

// KEYS: rank, nick. ARGV: user. Returns the count of the top ten, their user, nick, score
// triples, then, when the player is ranked, its nick, score and 1-based rank.
constexpr const char* kRankScript = R"lua(
local top = redis.call('ZREVRANGE', KEYS[1], 0, 9, 'WITHSCORES')
local out = {tostring(#top / 2)}
for i = 1, #top, 2 do
  out[#out + 1] = top[i]
  out[#out + 1] = redis.call('HGET', KEYS[2], top[i]) or ''
  out[#out + 1] = top[i + 1]
end
local r = redis.call('ZREVRANK', KEYS[1], ARGV[1])
if r then
  out[#out + 1] = redis.call('HGET', KEYS[2], ARGV[1]) or ''
  out[#out + 1] = redis.call('ZSCORE', KEYS[1], ARGV[1])
  out[#out + 1] = tostring(r + 1)
end
return out
)lua";

// KEYS: rank, hidden. ARGV: user, "1" to hide or "0" to show. Returns 1 when the player exists.
constexpr const char* kHideScript = R"lua(
local from, to = KEYS[1], KEYS[2]
if ARGV[2] == '0' then from, to = KEYS[2], KEYS[1] end
local score = redis.call('ZSCORE', from, ARGV[1])
if score then
  redis.call('ZREM', from, ARGV[1])
  redis.call('ZADD', to, score, ARGV[1])
  return 1
end
if redis.call('ZSCORE', to, ARGV[1]) then return 1 end
return 0
)lua";

// KEYS: rank, hidden, nick, reached. ARGV: user. Returns 1 when the player existed. The last
// accepted "ts" stays, so that an old signed body cannot bring the player back.
constexpr const char* kDeleteScript = R"lua(
local n = redis.call('ZREM', KEYS[1], ARGV[1]) + redis.call('ZREM', KEYS[2], ARGV[1])
redis.call('HDEL', KEYS[3], ARGV[1])
redis.call('HDEL', KEYS[4], ARGV[1])
if n > 0 then return 1 end
return 0
)lua";

// The enum below indexes both this array and Conn::sha, so all of them must keep the same order.
constexpr std::array<const char*, 4> kScripts{kSubmitScript, kRankScript, kHideScript,
                                              kDeleteScript};
enum { kSubmit, kRank, kHide, kDelete };

double ParseDouble(const char* s, std::size_t len) {
  double v = 0;
  std::from_chars(s, s + len, v);
  return v;
}

// Reads the number at the start and ignores what follows it; text that does not start with a
// number gives 0.
std::int64_t ParseInt(std::string_view s) {
  std::int64_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

}  // namespace

// A connection with the hashes of the scripts loaded through it: sha[i] belongs to kScripts[i]. A
// hiredis context must not be used by two threads at once, so each Conn has one user at a time.
struct RedisStore::Conn {
  redisContext* ctx = nullptr;
  std::array<std::string, kScripts.size()> sha;
  ~Conn() {
    if (ctx) redisFree(ctx);
  }
};

// Hands its connection back on destruction. conn is null when Acquire could not connect; the slot
// in the pool was given up there already, so nothing is released.
struct RedisStore::Lease {
  RedisStore* store;
  std::unique_ptr<Conn> conn;
  // A holder sets this to false after a missing or unexpected reply, so that the connection is
  // closed and not reused with its stream in doubt.
  bool healthy = true;
  ~Lease() {
    if (!conn) return;
    const bool reusable = healthy && conn->ctx && conn->ctx->err == 0;
    store->Release(std::move(conn), reusable);
  }
};

// A higher time gives a higher score, and among equal times the lower sequence, reached first,
// wins. Time 1000 with sequence 5 gives 1000 * 4294967296 + 4294967290 = 4299262263290. The submit
// script computes the same formula in Lua, so the two must change together.
double RedisStore::Score(std::uint32_t clearTime, std::uint64_t seq) {
  return static_cast<double>(clearTime) * kTwo32 + (kTwo32 - 1.0 - static_cast<double>(seq));
}

// The upper bits are the time: 4299262263290 >> 32 is 1000.
std::uint32_t RedisStore::ClearTimeOfScore(double score) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(score) >> 32);
}

// Undoes the inversion in the lower 32 bits: 4294967295 - 4294967290 is sequence 5.
std::uint64_t RedisStore::SeqOfScore(double score) {
  return 0xFFFFFFFFull - (static_cast<std::uint64_t>(score) & 0xFFFFFFFFull);
}

// Throws when the first connection fails, which is before either thread has started. A pool size
// below 1 counts as 1, since Acquire would otherwise wait for a connection that could never be
// opened.
RedisStore::RedisStore(std::string host, int port, std::string key, int poolSize)
    : host_(std::move(host)),
      port_(port),
      key_(std::move(key)),
      poolSize_(static_cast<std::size_t>(std::max(1, poolSize))) {
  // The rest of the code uses these by index: 0 rank, 1 hidden, 2 nick, 3 reached, 4 ts, 5 seq.
  for (const char* suffix : {":rank", ":hidden", ":nick", ":reached", ":ts", ":seq"}) {
    keys_.push_back(key_ + suffix);
  }
  auto c = Connect();
  if (!c) throw std::runtime_error("cannot reach redis at " + host_ + ":" + std::to_string(port_));
  {
    // A server that refuses CONFIG answers with an error; the store then opens without this
    // warning.
    ReplyPtr info = Command(*c, {"CONFIG", "GET", "appendonly"});
    if (info && info->type == REDIS_REPLY_ARRAY && info->elements == 2 &&
        std::string_view(info->element[1]->str, info->element[1]->len) != "yes") {
      engine::Log::Warning(
          "rankd: redis at {}:{} runs without AOF (appendonly no): acknowledged bests can be lost",
          host_, port_);
    }
  }
  Release(std::move(c), true);
  {
    // This connection did not come from Acquire, so it is counted here; Release counts only those
    // that are closed.
    std::lock_guard lock(poolMu_);
    ++open_;
  }
  // Runs once before the checker thread exists, so the player count and the health flag reflect
  // Redis from the start and checkConn_ is not shared meanwhile.
  Check();
  writer_ = std::thread([this] { WriterLoop(); });
  checker_ = std::thread([this] { CheckLoop(); });
  engine::Log::Info("rankd: redis store {}:{}/{} opened", host_, port_, key_);
}

RedisStore::~RedisStore() {
  {
    // Set under the lock, so the writer cannot test the flag just before the change and then sleep
    // through the notify.
    std::lock_guard lock(queueMu_);
    stopping_ = true;
  }
  queueCv_.notify_all();
  if (writer_.joinable()) writer_.join();
  {
    std::lock_guard lock(checkMu_);
    checkStop_ = true;
  }
  checkCv_.notify_all();
  if (checker_.joinable()) checker_.join();
}

// Uses its own connection, so it neither waits for the pool nor takes a place in it. knownPlayers_
// is the sum of visible and hidden players and changes only when both counts were read; a failed
// check keeps the last known number and drops the connection, so the next one connects afresh.
bool RedisStore::Check() {
  if (!checkConn_ || !checkConn_->ctx || checkConn_->ctx->err) checkConn_ = Connect();
  bool ok = checkConn_ != nullptr;
  std::uint64_t players = 0;
  if (ok) {
    ReplyPtr pong = Command(*checkConn_, {"PING"});
    ok = pong && pong->type == REDIS_REPLY_STATUS;
    for (std::size_t k : {0u, 1u}) {
      if (!ok) break;
      ReplyPtr n = Command(*checkConn_, {"ZCARD", keys_[k]});
      ok = n && n->type == REDIS_REPLY_INTEGER;
      if (ok) players += static_cast<std::uint64_t>(n->integer);
    }
  }
  if (ok) knownPlayers_.store(players, std::memory_order_relaxed);
  if (!ok) checkConn_.reset();
  // The exchange returns the previous state, so only a change is reported. SendBatch may also
  // clear the flag, and the next good check then logs the recovery.
  if (ok != healthy_.exchange(ok, std::memory_order_relaxed)) {
    if (ok) {
      engine::Log::Info("rankd: redis at {}:{} answers again", host_, port_);
    } else {
      errors_.Note("health check failed");
    }
  }
  return ok;
}

void RedisStore::CheckLoop() {
  std::unique_lock lock(checkMu_);
  // wait_for returns false after a second without a stop, which is the cue for another check, and
  // true once checkStop_ is set.
  while (!checkCv_.wait_for(lock, std::chrono::seconds(1), [&] { return checkStop_; })) {
    // Released during the check, which may sit in network timeouts, so the destructor can set
    // checkStop_ meanwhile.
    lock.unlock();
    Check();
    errors_.Flush();
    lock.lock();
  }
}

bool RedisStore::LimitPlayersInStore(const RateLimit& limit) {
  // SendBatch reads playerLimit_ under the same lock, so a new limit holds from the next batch
  // whose arguments are built.
  std::lock_guard lock(queueMu_);
  playerLimit_ = limit;
  return true;
}

// The caller must hold queueMu_ because of playerLimit_. The list is the key count, then KEYS[1]
// to KEYS[7], then ARGV[1] to ARGV[7], in the order the submit script reads them. The period goes
// out in whole milliseconds, as PEXPIRE needs an integer: 120 seconds become 120000.
std::vector<std::string> RedisStore::SubmitArgs(const Submission& s) const {
  return {"7",
          keys_[0],
          keys_[1],
          keys_[2],
          keys_[3],
          keys_[4],
          keys_[5],
          key_ + ":budget:" + s.userId,
          s.userId,
          s.nickName,
          std::to_string(s.clearTime),
          std::to_string(s.ts),
          std::to_string(s.nowMs),
          fmt::format("{:.0f}", playerLimit_.burst),
          fmt::format("{:.0f}", playerLimit_.periodSeconds * 1000)};
}

void RedisStore::SubmitAsync(Submission s, SubmitDone done) {
  {
    std::lock_guard lock(queueMu_);
    if (!stopping_) {
      queue_.push_back(Pending{std::move(s), std::move(done)});
      // A moved-from callback need not be empty, so it is cleared by hand: one still set after the
      // block means that the submission was not queued.
      done = nullptr;
    }
  }
  // Called outside the lock, so a callback that submits again does not deadlock on queueMu_.
  if (done) {
    done(SubmitOutcome::Failed, 0);
    return;
  }
  queueCv_.notify_one();
}

void RedisStore::WriterLoop() {
  TuneWriterThread();
  for (;;) {
    std::deque<Pending> batch;
    {
      std::unique_lock lock(queueMu_);
      queueCv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // The cap limits the size of one pipeline; the rest follows without a wait, as the queue is
      // not empty. With 1200 waiting, the batches are 512, 512 and 176.
      while (!queue_.empty() && batch.size() < 512) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      // Stops only when nothing was left to take, so what was queued before the shutdown is still
      // sent and answered.
      if (batch.empty() && stopping_) return;
    }
    SendBatch(batch);
  }
}

// Sends one submit per index in which and returns exactly one entry for each, in the same order;
// entries are null from the point where the connection broke.
std::vector<RedisStore::ReplyPtr> RedisStore::Pipeline(
    Conn& c, const std::vector<std::vector<std::string>>& args, const std::vector<std::size_t>& which) {
  std::vector<const char*> argv;
  std::vector<std::size_t> lens;
  for (std::size_t i : which) {
    // hiredis copies each command into its output buffer, so argv and lens can be reused for the
    // next one. The 7 is the length of EVALSHA.
    argv.assign({"EVALSHA", c.sha[kSubmit].c_str()});
    lens.assign({7, c.sha[kSubmit].size()});
    for (const auto& x : args[i]) {
      argv.push_back(x.data());
      lens.push_back(x.size());
    }
    redisAppendCommandArgv(c.ctx, static_cast<int>(argv.size()), argv.data(), lens.data());
  }
  std::vector<ReplyPtr> replies;
  replies.reserve(which.size());
  for (std::size_t k = 0; k < which.size(); ++k) {
    void* raw = nullptr;
    // Replies come in the order of the commands, and after a failed read no later one can be
    // matched, so reading stops here.
    if (redisGetReply(c.ctx, &raw) != REDIS_OK) break;
    replies.emplace_back(static_cast<redisReply*>(raw), freeReplyObject);
  }
  while (replies.size() < which.size()) replies.emplace_back(nullptr, freeReplyObject);
  return replies;
}

// Calls done exactly once for each submission: with its outcome, with Failed when the reply is
// missing or odd, or with Failed at the end when it was refused twice or there was no connection.
void RedisStore::SendBatch(std::deque<Pending>& batch) {
  auto outcomeOf = [](const redisReply& r, std::int64_t& retry) {
    retry = 0;
    // The script gives a wait as a negative number: -3 means out of budget, try again in 3
    // seconds.
    if (r.integer < 0) {
      retry = -r.integer;
      return SubmitOutcome::RateLimited;
    }
    switch (r.integer) {
      case 1: return SubmitOutcome::Improved;
      case 2: return SubmitOutcome::Replayed;
      default: return SubmitOutcome::Unchanged;
    }
  };
  std::vector<std::vector<std::string>> args;
  args.reserve(batch.size());
  {
    std::lock_guard lock(queueMu_);  // playerLimit_
    for (const Pending& p : batch) args.push_back(SubmitArgs(p.submission));
  }
  std::vector<std::size_t> todo(batch.size());
  for (std::size_t i = 0; i < todo.size(); ++i) todo[i] = i;
  // All of the batch in one pipeline: one round trip, and Redis appends the lot to its log before
  // it answers any of them. Every reply is read before anything is retried, so that each one goes
  // to its own request. A script that Redis refused (its cache was flushed, or maxmemory was
  // reached) ran no write: those, and only those, go once more, after the script is loaded again.
  for (int round = 0; round < 2 && !todo.empty(); ++round) {
    if (!writerConn_ || !writerConn_->ctx || writerConn_->ctx->err) writerConn_ = Connect();
    if (!writerConn_) break;
    Conn& c = *writerConn_;
    std::vector<ReplyPtr> replies = Pipeline(c, args, todo);
    std::vector<std::size_t> refused;
    bool lostScript = false;
    for (std::size_t k = 0; k < todo.size(); ++k) {
      // k counts replies and i is the place in the batch. They differ in the second round: with 4
      // and 9 refused, the reply at k = 1 belongs to batch[9].
      const std::size_t i = todo[k];
      const redisReply* r = replies[k].get();
      if (r && r->type == REDIS_REPLY_INTEGER) {
        std::int64_t retry = 0;
        const SubmitOutcome o = outcomeOf(*r, retry);
        batch[i].done(o, retry);
        continue;
      }
      if (r && r->type == REDIS_REPLY_ERROR) {
        const std::string_view text(r->str, r->len);
        lostScript = lostScript || text.rfind("NOSCRIPT", 0) == 0;
        errors_.Note("submit refused: " + std::string(text));
        refused.push_back(i);
        continue;
      }
      // No reply (the connection broke) or not one the script gives: whether it ran is unknown,
      // so it is not sent again (a second run would find its own "ts" and answer a replay).
      errors_.Note(r ? "submit: unexpected reply" : std::string("submit: ") + c.ctx->errstr);
      batch[i].done(SubmitOutcome::Failed, 0);
    }
    // The health flag falls at once and does not wait for the checker. Refused submissions still
    // in the list get a new connection in the next round.
    if (c.ctx->err) {
      writerConn_.reset();
      healthy_.store(false, std::memory_order_relaxed);
    }
    // c refers to the object writerConn_ owns, so it may be used only while writerConn_ is still
    // set.
    if (lostScript && writerConn_) {
      ReplyPtr loaded = Command(c, {"SCRIPT", "LOAD", kScripts[kSubmit]});
      if (loaded && loaded->type == REDIS_REPLY_STRING) {
        c.sha[kSubmit].assign(loaded->str, loaded->len);
      } else {
        writerConn_.reset();  // the next batch connects afresh, loading every script
      }
    }
    todo = std::move(refused);
  }
  for (std::size_t i : todo) batch[i].done(SubmitOutcome::Failed, 0);
}

// Loads all scripts, so later calls need to send only their hashes. If one fails to load, the
// result is null and the half-prepared connection is closed by its destructor.
std::unique_ptr<RedisStore::Conn> RedisStore::Connect() {
  timeval timeout{2, 0};
  auto c = std::make_unique<Conn>();
  c->ctx = redisConnectWithTimeout(host_.c_str(), port_, timeout);
  if (!c->ctx || c->ctx->err) {
    errors_.Note(fmt::format("connect {}:{} failed: {}", host_, port_,
                             c->ctx ? c->ctx->errstr : "out of memory"));
    return nullptr;
  }
  // Sets the two seconds for reads and writes too, so a Redis that stops answering fails the
  // command and does not block its thread for good.
  redisSetTimeout(c->ctx, timeout);
  for (std::size_t i = 0; i < kScripts.size(); ++i) {
    ReplyPtr r = Command(*c, {"SCRIPT", "LOAD", kScripts[i]});
    if (!r || r->type != REDIS_REPLY_STRING) return nullptr;
    c->sha[i].assign(r->str, r->len);
  }
  return c;
}

// Waits without a time limit while all the connections are lent out. A thread must therefore not
// call this while it holds a Lease: with a pool of one it would wait for itself.
RedisStore::Lease RedisStore::Acquire() {
  std::unique_lock lock(poolMu_);
  for (;;) {
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return Lease{this, std::move(c)};
    }
    if (open_ < poolSize_) {
      // The slot is taken before the lock is dropped, so threads that connect at the same time
      // cannot exceed poolSize_, and the slow connect does not hold up the others.
      ++open_;
      lock.unlock();
      auto c = Connect();
      if (!c) {
        lock.lock();
        // The slot is free again, so a waiting thread is woken to try its own connect.
        --open_;
        poolCv_.notify_one();
        return Lease{this, nullptr};
      }
      return Lease{this, std::move(c)};
    }
    poolCv_.wait(lock);
  }
}

// An unhealthy connection closes when c goes out of scope, and its slot becomes free for a new
// one. Either way one waiting thread can go on.
void RedisStore::Release(std::unique_ptr<Conn> c, bool healthy) {
  std::lock_guard lock(poolMu_);
  if (healthy) {
    idle_.push_back(std::move(c));
  } else {
    --open_;
  }
  poolCv_.notify_one();
}

// Null means the connection failed. An error that Redis reports comes back as a reply, so callers
// must check the type.
RedisStore::ReplyPtr RedisStore::Command(Conn& c, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<std::size_t> lens;
  for (const auto& a : args) {
    argv.push_back(a.data());
    lens.push_back(a.size());
  }
  void* r = redisCommandArgv(c.ctx, static_cast<int>(argv.size()), argv.data(), lens.data());
  return ReplyPtr(static_cast<redisReply*>(r), freeReplyObject);
}

// args starts with the number of keys, as both EVALSHA and EVAL expect. Errors from the script are
// noted and turned into null, so callers need not look for error replies.
RedisStore::ReplyPtr RedisStore::Eval(Conn& c, int script, const std::vector<std::string>& args) {
  std::vector<std::string> cmd{"EVALSHA", c.sha[static_cast<std::size_t>(script)]};
  cmd.insert(cmd.end(), args.begin(), args.end());
  ReplyPtr r = Command(c, cmd);
  // Redis forgets its scripts on a restart or a flush. EVAL sends the source and also caches it
  // again, so the same hash works for the next call.
  if (r && r->type == REDIS_REPLY_ERROR && std::string_view(r->str, r->len).rfind("NOSCRIPT", 0) == 0) {
    cmd[0] = "EVAL";
    cmd[1] = kScripts[static_cast<std::size_t>(script)];
    r = Command(c, cmd);
  }
  if (r && r->type == REDIS_REPLY_ERROR) {
    errors_.Note("script failed: " + std::string(r->str, r->len));
    return ReplyPtr(nullptr, freeReplyObject);
  }
  if (!r) errors_.Note(std::string("command failed: ") + c.ctx->errstr);
  return r;
}

// The reply is a flat list: the count, three elements per top entry and three more for the player
// if ranked. A hidden or unknown player leaves mine empty, as the script looks only at the visible
// set.
std::optional<RankView> RedisStore::Rank(const std::string& userId) {
  Lease lease = Acquire();
  if (!lease.conn) return std::nullopt;
  ReplyPtr r = Eval(*lease.conn, kRank, {"2", keys_[0], keys_[2], userId});
  if (!r || r->type != REDIS_REPLY_ARRAY) {
    lease.healthy = false;
    return std::nullopt;
  }
  RankView v;
  auto str = [&](std::size_t i) { return std::string(r->element[i]->str, r->element[i]->len); };
  auto score = [&](std::size_t i) { return ClearTimeOfScore(ParseDouble(r->element[i]->str, r->element[i]->len)); };
  const std::size_t n = r->elements;
  const std::size_t top = n > 0 ? static_cast<std::size_t>(ParseInt(str(0))) : 0;
  // With two players on the board, 7 elements mean that the caller is not ranked and 10 that the
  // caller is.
  if (n != 1 + 3 * top && n != 4 + 3 * top) {
    lease.healthy = false;
    errors_.Note("ranking script: unexpected reply");
    return std::nullopt;
  }
  std::size_t i = 1;
  // A triple is user, nick, score. When the loop ends, i stands at 1 + 3 * top, where the player's
  // own nick, score and rank begin.
  for (; v.topTen.size() < top; i += 3)
    v.topTen.push_back(RankEntry{str(i + 1), score(i + 2), v.topTen.size() + 1, str(i)});
  if (n == 4 + 3 * top) {
    v.mine = RankEntry{str(i), score(i + 1), static_cast<std::uint64_t>(ParseInt(str(i + 2))), userId};
  }
  return v;
}

// Counts hidden players too. On a failure it returns what it had added up so far, so 0 can also
// mean that Redis did not answer.
std::uint64_t RedisStore::PlayerCount() {
  Lease lease = Acquire();
  if (!lease.conn) return 0;
  std::uint64_t n = 0;
  for (int k : {0, 1}) {
    ReplyPtr r = Command(*lease.conn, {"ZCARD", keys_[static_cast<std::size_t>(k)]});
    if (!r || r->type != REDIS_REPLY_INTEGER) {
      lease.healthy = false;
      return n;
    }
    n += static_cast<std::uint64_t>(r->integer);
  }
  return n;
}

// The script moves the score unchanged, so a player shown again keeps the time and the tie order.
// Repeating a call is harmless and still true; false means an unknown player or a failure.
bool RedisStore::SetHidden(const std::string& userId, bool hidden) {
  Lease lease = Acquire();
  if (!lease.conn) return false;
  ReplyPtr r = Eval(*lease.conn, kHide, {"2", keys_[0], keys_[1], userId, hidden ? "1" : "0"});
  return r && r->type == REDIS_REPLY_INTEGER && r->integer == 1;
}

bool RedisStore::Delete(const std::string& userId) {
  Lease lease = Acquire();
  if (!lease.conn) return false;
  ReplyPtr r = Eval(*lease.conn, kDelete, {"4", keys_[0], keys_[1], keys_[2], keys_[3], userId});
  return r && r->type == REDIS_REPLY_INTEGER && r->integer == 1;
}

// The hashes and sets are read by separate commands, so submissions in between can make a score
// newer than the nick beside it. The sorted sets decide who is listed; a field without a hash
// entry keeps its default.
std::vector<PlayerRecord> RedisStore::Export() {
  std::vector<PlayerRecord> out;
  Lease lease = Acquire();
  if (!lease.conn) return out;
  auto hash = [&](const std::string& key) {
    std::unordered_map<std::string, std::string> m;
    ReplyPtr r = Command(*lease.conn, {"HGETALL", key});
    if (!r || r->type != REDIS_REPLY_ARRAY) return m;
    for (std::size_t i = 0; i + 1 < r->elements; i += 2) {
      m.emplace(std::string(r->element[i]->str, r->element[i]->len),
                std::string(r->element[i + 1]->str, r->element[i + 1]->len));
    }
    return m;
  };
  const auto nick = hash(keys_[2]);
  const auto reached = hash(keys_[3]);
  const auto ts = hash(keys_[4]);
  for (int k : {0, 1}) {
    ReplyPtr r = Command(*lease.conn, {"ZREVRANGE", keys_[static_cast<std::size_t>(k)], "0", "-1",
                                       "WITHSCORES"});
    if (!r || r->type != REDIS_REPLY_ARRAY) continue;
    for (std::size_t i = 0; i + 1 < r->elements; i += 2) {
      PlayerRecord p;
      p.userId.assign(r->element[i]->str, r->element[i]->len);
      const double score = ParseDouble(r->element[i + 1]->str, r->element[i + 1]->len);
      p.clearTime = ClearTimeOfScore(score);
      p.reachedSeq = SeqOfScore(score);
      p.hidden = k == 1;
      if (auto it = nick.find(p.userId); it != nick.end()) p.nickName = it->second;
      if (auto it = reached.find(p.userId); it != reached.end()) {
        // The value is sequence:milliseconds, as in 5:1700000000000. Only the part after the colon
        // is used, since the sequence already came from the score.
        const auto colon = it->second.find(':');
        if (colon != std::string::npos) p.reachedAtMs = ParseInt(it->second.substr(colon + 1));
      }
      if (auto it = ts.find(p.userId); it != ts.end()) p.lastTs = ParseInt(it->second);
      out.push_back(std::move(p));
    }
  }
  // Same order as the ranking: higher time first, then lower sequence. The user id settles what is
  // left, so the result does not depend on the order of reading.
  std::sort(out.begin(), out.end(), [](const PlayerRecord& a, const PlayerRecord& b) {
    if (a.clearTime != b.clearTime) return a.clearTime > b.clearTime;
    if (a.reachedSeq != b.reachedSeq) return a.reachedSeq < b.reachedSeq;
    return a.userId < b.userId;
  });
  return out;
}

std::optional<std::uint64_t> RedisStore::Rebuild() {
  // The sorted sets hold the bests; the hashes follow them. Drop hash fields of players that no
  // longer have a best (but not their last "ts", which guards against replays), a visible copy
  // of a hidden player, and raise the sequence past every seq.
  const std::vector<PlayerRecord> all = Export();
  // Taken only after Export has returned its own lease; holding both at once would block forever
  // with a pool of one.
  Lease lease = Acquire();
  if (!lease.conn) return std::nullopt;
  std::unordered_map<std::string, bool> known;
  std::uint64_t maxSeq = 0;
  for (const PlayerRecord& p : all) {
    if (p.hidden) Command(*lease.conn, {"ZREM", keys_[0], p.userId});
    known[p.userId] = true;
    maxSeq = std::max(maxSeq, p.reachedSeq);
  }
  // Only nick and reached are cleaned.
  for (std::size_t k : {2u, 3u}) {
    ReplyPtr r = Command(*lease.conn, {"HKEYS", keys_[k]});
    if (!r || r->type != REDIS_REPLY_ARRAY) return std::nullopt;
    for (std::size_t i = 0; i < r->elements; ++i) {
      std::string field(r->element[i]->str, r->element[i]->len);
      if (!known.count(field)) Command(*lease.conn, {"HDEL", keys_[k], field});
    }
  }
  ReplyPtr seq = Command(*lease.conn, {"GET", keys_[5]});
  const std::uint64_t cur =
      seq && seq->type == REDIS_REPLY_STRING ? static_cast<std::uint64_t>(ParseInt(seq->str)) : 0;
  // Raised but not lowered. INCR hands out the stored value plus one, so with 41 as the highest in
  // use the next submission gets 42 and ranks behind equal times reached earlier.
  if (cur < maxSeq) Command(*lease.conn, {"SET", keys_[5], std::to_string(maxSeq)});
  ReplyPtr n = Command(*lease.conn, {"ZCARD", keys_[0]});
  ReplyPtr h = Command(*lease.conn, {"ZCARD", keys_[1]});
  if (!n || !h || n->type != REDIS_REPLY_INTEGER || h->type != REDIS_REPLY_INTEGER) return std::nullopt;
  return static_cast<std::uint64_t>(n->integer + h->integer);
}

// Adds to what is stored: players not in the list stay, while those in it take the given score
// even if it is lower than their present one. Pipelined commands are not one transaction, so a
// false result may leave part of the list written.
bool RedisStore::Import(const std::vector<PlayerRecord>& players) {
  Lease lease = Acquire();
  if (!lease.conn) return false;
  redisContext* ctx = lease.conn->ctx;
  std::size_t pending = 0;
  // Variadic commands of up to kChunk players each, pipelined: a few commands per thousand.
  constexpr std::size_t kChunk = 1000;
  auto append = [&](std::vector<std::string>& args) {
    // Just the command and its key: nobody in this chunk needs it, and Redis would answer an error
    // for it.
    if (args.size() <= 2) return;
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    for (const auto& a : args) {
      argv.push_back(a.data());
      lens.push_back(a.size());
    }
    redisAppendCommandArgv(ctx, static_cast<int>(argv.size()), argv.data(), lens.data());
    ++pending;
  };
  // Reads on after an error reply, so that none is left over for the next command on this
  // connection. It stops early only when the connection broke, and the callers then give that
  // connection up.
  auto drain = [&]() {
    bool ok = true;
    for (; pending > 0; --pending) {
      void* raw = nullptr;
      if (redisGetReply(ctx, &raw) != REDIS_OK) return false;
      auto* r = static_cast<redisReply*>(raw);
      ok = ok && r->type != REDIS_REPLY_ERROR;
      freeReplyObject(r);
    }
    return ok;
  };
  std::uint64_t maxSeq = 0;
  for (std::size_t from = 0; from < players.size(); from += kChunk) {
    const std::size_t to = std::min(players.size(), from + kChunk);
    std::vector<std::string> shown{"ZADD", keys_[0]}, hidden{"ZADD", keys_[1]};
    std::vector<std::string> unshow{"ZREM", keys_[0]}, unhide{"ZREM", keys_[1]};
    std::vector<std::string> nick{"HSET", keys_[2]}, reached{"HSET", keys_[3]}, ts{"HSET", keys_[4]};
    for (std::size_t i = from; i < to; ++i) {
      const PlayerRecord& p = players[i];
      // Each player is added to one set and removed from the other, so an import that changes the
      // hidden flag does not leave the player in both.
      auto& z = p.hidden ? hidden : shown;
      // Printed as a whole number without an exponent, so no digit of the packed sequence is lost.
      z.push_back(fmt::format("{:.0f}", Score(p.clearTime, p.reachedSeq)));
      z.push_back(p.userId);
      (p.hidden ? unshow : unhide).push_back(p.userId);
      nick.push_back(p.userId);
      nick.push_back(p.nickName);
      reached.push_back(p.userId);
      reached.push_back(fmt::format("{}:{}", p.reachedSeq, p.reachedAtMs));
      // A lastTs of 0 means there is none, and a ts already stored for that player stays in force.
      if (p.lastTs > 0) {
        ts.push_back(p.userId);
        ts.push_back(std::to_string(p.lastTs));
      }
      maxSeq = std::max(maxSeq, p.reachedSeq);
    }
    for (auto* args : {&shown, &hidden, &unshow, &unhide, &nick, &reached, &ts}) append(*args);
    // Keeps unread replies from piling up: at seven commands per chunk this first reads after ten
    // chunks, or 10000 players.
    if (pending >= 64 && !drain()) {
      lease.healthy = false;
      return false;
    }
  }
  // This must come before the GET below, which would otherwise take the reply of an earlier
  // command for its own.
  if (!drain()) {
    lease.healthy = false;
    return false;
  }
  ReplyPtr seq = Command(*lease.conn, {"GET", keys_[5]});
  const std::uint64_t cur =
      seq && seq->type == REDIS_REPLY_STRING ? static_cast<std::uint64_t>(ParseInt(seq->str)) : 0;
  if (cur < maxSeq) Command(*lease.conn, {"SET", keys_[5], std::to_string(maxSeq)});
  return true;
}

// Removes the ts guard and the sequence along with the bests; the budget keys stay and expire by
// themselves. DEL answers 0 when nothing was there, so clearing an empty store is a success too.
bool RedisStore::Clear() {
  Lease lease = Acquire();
  if (!lease.conn) return false;
  std::vector<std::string> cmd{"DEL"};
  cmd.insert(cmd.end(), keys_.begin(), keys_.end());
  ReplyPtr r = Command(*lease.conn, cmd);
  return r && r->type == REDIS_REPLY_INTEGER;
}

}  // namespace rankd
