/*
 * Keeps the players' claimed times and uploaded replays in one SQLite file. A submission is first
 * held as a claim; an upload is stored only when its clear time equals that claim, and it stays
 * Pending until SetState gives a verdict. Verified times are mirrored in verified_, which is
 * filled at construction and updated after the database has changed, so that VerifiedTimes needs
 * no query. The single connection is used under mu_; verified_ has its own mutex, taken after mu_
 * where both are needed.
 */
#include "server/SqliteReplayStore.h"

#include <sqlite3.h>

#include <stdexcept>

#include "engine/core/Log.h"

namespace rankd {
namespace {

class Stmt {
 public:
  // A failed prepare leaves s_ null, so throwing from here, where the destructor will not run,
  // leaks no statement.
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("replay store: ") + sqlite3_errmsg(db));
    }
  }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt& Bind(int i, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's view need not
    // outlive it.
    sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& BindBlob(int i, std::string_view v) {
    sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& Bind(int i, std::int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  // Steps once: true with a row to read, false when the statement has finished, an exception for
  // any other result. A plain INSERT, UPDATE or DELETE completes in that one step, so callers
  // ignore the result there.
  bool Row() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("replay store: ") + sqlite3_errstr(rc));
    return false;
  }
  std::int64_t Int(int c) { return sqlite3_column_int64(s_, c); }
  std::string Text(int c) {
    // Reading a blob with its byte count keeps embedded zero bytes, so this serves both text and
    // replay bytes. SQLite gives null for SQL NULL and for a zero-length blob; both become an
    // empty string.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, c));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, c))) : std::string();
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    // The message must be copied before sqlite3_free releases it.
    std::string what = err ? err : "unknown";
    sqlite3_free(err);
    throw std::runtime_error("replay store: " + what);
  }
}

// Seeds are stored as their two's-complement bit pattern.
std::int64_t SeedKey(std::uint64_t seed) { return static_cast<std::int64_t>(seed); }

// ReadRow fetches these by position, so this order and its column numbers must change together.
// The queries append bytes after them, as column 10.
constexpr const char* kColumns =
    "user_id, state, reason, content_hash, seed, clear_time, points, nick_name, ts, uploaded_ms";

StoredReplay ReadRow(Stmt& q, bool withBytes) {
  StoredReplay r;
  r.userId = q.Text(0);
  r.state = static_cast<ReplayState>(q.Int(1));
  r.reason = q.Text(2);
  r.contentHash = q.Text(3);
  // Undoes SeedKey: a seed of 2^64 - 1 is stored as -1 and comes back as 2^64 - 1.
  r.seed = static_cast<std::uint64_t>(q.Int(4));
  r.clearTime = static_cast<std::uint32_t>(q.Int(5));
  r.points = static_cast<std::uint32_t>(q.Int(6));
  r.nickName = q.Text(7);
  r.ts = q.Int(8);
  r.uploadedMs = q.Int(9);
  if (withBytes) r.bytes = q.Text(10);
  return r;
}

}  // namespace

struct SqliteReplayStore::Db {
  sqlite3* db = nullptr;
  // A failed open can still leave a handle that needs closing; closing a null one does nothing.
  ~Db() { sqlite3_close(db); }
};

SqliteReplayStore::SqliteReplayStore(const std::filesystem::path& file) : db_(std::make_unique<Db>()) {
  // db_ is already built at this point, so its destructor closes the handle when the constructor
  // throws.
  if (sqlite3_open_v2(file.c_str(), &db_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    throw std::runtime_error("replay store: cannot open " + file.string() + ": " + sqlite3_errmsg(db_->db));
  }
  // Statements wait up to 5000 ms for another connection's lock before they fail as busy.
  sqlite3_busy_timeout(db_->db, 5000);
  Exec(db_->db, "PRAGMA journal_mode=WAL");
  Exec(db_->db, "PRAGMA synchronous=FULL");
  Exec(db_->db,
       "CREATE TABLE IF NOT EXISTS claims (user_id TEXT PRIMARY KEY, nick_name TEXT NOT NULL, "
       "  clear_time INTEGER NOT NULL, ts INTEGER NOT NULL, now_ms INTEGER NOT NULL);"
       "CREATE TABLE IF NOT EXISTS replays (user_id TEXT PRIMARY KEY, state INTEGER NOT NULL, "
       "  reason TEXT NOT NULL, content_hash TEXT NOT NULL, seed INTEGER NOT NULL, "
       "  clear_time INTEGER NOT NULL, points INTEGER NOT NULL, nick_name TEXT NOT NULL, "
       "  ts INTEGER NOT NULL, uploaded_ms INTEGER NOT NULL, bytes BLOB NOT NULL);"
       "CREATE INDEX IF NOT EXISTS replays_state ON replays(state, uploaded_ms);"
       "CREATE TABLE IF NOT EXISTS upload_ts (user_id TEXT PRIMARY KEY, ts INTEGER NOT NULL);"
       "CREATE TABLE IF NOT EXISTS seeds (seed INTEGER PRIMARY KEY, user_id TEXT NOT NULL);");
  // Has to come after the tables are created. user_id is the primary key of replays, so each
  // player is met at most once.
  for (const StoredReplay& r : List(ReplayState::Verified)) verified_.emplace(r.userId, r.clearTime);
}

SqliteReplayStore::~SqliteReplayStore() = default;

// Returns one time per id in the order given, 0 for a player without a verified replay. It takes
// only verifiedMu_, so it does not wait for a database write going on under mu_.
std::vector<std::uint32_t> SqliteReplayStore::VerifiedTimes(const std::vector<std::string>& userIds) {
  std::vector<std::uint32_t> out;
  out.reserve(userIds.size());
  std::lock_guard lock(verifiedMu_);
  for (const std::string& id : userIds) {
    auto it = verified_.find(id);
    out.push_back(it == verified_.end() ? 0 : it->second);
  }
  return out;
}

SubmitOutcome SqliteReplayStore::HoldClaim(const Submission& s) {
  std::lock_guard lock(mu_);
  try {
    Stmt last(db_->db, "SELECT ts FROM claims WHERE user_id = ?");
    last.Bind(1, s.userId);
    // With a held ts of 100, a submission with ts 100 is refused and one with 101 goes on; ts 0
    // skips the check.
    if (last.Row() && s.ts != 0 && s.ts <= last.Int(0)) return SubmitOutcome::Replayed;
    // Not above the verified best: nothing to hold (its replay would replace the better run's).
    Stmt verified(db_->db, "SELECT clear_time FROM replays WHERE user_id = ? AND state = ?");
    verified.Bind(1, s.userId).Bind(2, std::int64_t{static_cast<int>(ReplayState::Verified)});
    // A larger clear time is the better one: against a verified 600, a submission of 600 is
    // Unchanged and 601 is held.
    if (verified.Row() && verified.Int(0) >= s.clearTime) return SubmitOutcome::Unchanged;
    Stmt put(db_->db,
             "INSERT INTO claims (user_id, nick_name, clear_time, ts, now_ms) VALUES (?, ?, ?, ?, ?) "
             "ON CONFLICT(user_id) DO UPDATE SET nick_name = excluded.nick_name, "
             "clear_time = excluded.clear_time, ts = excluded.ts, now_ms = excluded.now_ms");
    put.Bind(1, s.userId).Bind(2, s.nickName).Bind(3, std::int64_t{s.clearTime}).Bind(4, s.ts).Bind(5, s.nowMs);
    put.Row();
    return SubmitOutcome::Improved;
  } catch (const std::exception& e) {
    engine::Log::Error("rankd: {}", e.what());
    return SubmitOutcome::Failed;
  }
}

// Returns nullopt when the player has no claim. Database errors leave as exceptions here, and also
// in Get and List, whereas HoldClaim turns them into Failed.
std::optional<Submission> SqliteReplayStore::Claim(const std::string& userId) {
  std::lock_guard lock(mu_);
  Stmt q(db_->db, "SELECT nick_name, clear_time, ts, now_ms FROM claims WHERE user_id = ?");
  q.Bind(1, userId);
  if (!q.Row()) return std::nullopt;
  return Submission{userId, q.Text(0), static_cast<std::uint32_t>(q.Int(1)), q.Int(2), q.Int(3)};
}

UploadOutcome SqliteReplayStore::StoreUpload(const StoredReplay& r, bool busy) {
  std::lock_guard lock(mu_);
  try {
    Exec(db_->db, "BEGIN IMMEDIATE");
    // Undoes the transaction on every return or exception before done is set. It is declared ahead
    // of the statements, so they are finalised before ROLLBACK runs.
    struct Rollback {
      sqlite3* db;
      bool done = false;
      ~Rollback() {
        if (!done) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      }
    } rollback{db_->db};
    Stmt last(db_->db, "SELECT ts FROM upload_ts WHERE user_id = ?");
    last.Bind(1, r.userId);
    // This return and the seed one below roll back, so a refused upload spends neither its ts nor
    // its seed.
    if (last.Row() && r.ts <= last.Int(0)) return UploadOutcome::ReplayedTs;
    Stmt seed(db_->db, "SELECT user_id FROM seeds WHERE seed = ?");
    seed.Bind(1, SeedKey(r.seed));
    if (seed.Row()) return seed.Text(0) == r.userId ? UploadOutcome::SeedUsed : UploadOutcome::SeedOfOther;
    // The upload's ts is spent from here on, whatever the claim says.
    Stmt ts(db_->db, "INSERT INTO upload_ts (user_id, ts) VALUES (?, ?) "
                     "ON CONFLICT(user_id) DO UPDATE SET ts = excluded.ts");
    ts.Bind(1, r.userId).Bind(2, r.ts);
    ts.Row();
    Stmt claim(db_->db, "SELECT clear_time FROM claims WHERE user_id = ?");
    claim.Bind(1, r.userId);
    // The time must match exactly: a claim of 600 does not cover an upload of 599 or 601.
    const bool claimed = claim.Row() && claim.Int(0) == r.clearTime;
    // Commits the spent ts alone. The seed is not recorded, so the same replay can be sent again
    // under a higher ts; busy takes precedence over a missing claim in the answer.
    if (!claimed || busy) {
      Exec(db_->db, "COMMIT");
      rollback.done = true;
      return busy ? UploadOutcome::Busy : UploadOutcome::NoClaim;
    }
    Stmt used(db_->db, "INSERT INTO seeds (seed, user_id) VALUES (?, ?)");
    used.Bind(1, SeedKey(r.seed)).Bind(2, r.userId);
    used.Row();
    Stmt put(db_->db,
             "INSERT OR REPLACE INTO replays (user_id, state, reason, content_hash, seed, clear_time, "
             "points, nick_name, ts, uploaded_ms, bytes) VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?)");
    put.Bind(1, r.userId).Bind(2, std::int64_t{static_cast<int>(ReplayState::Pending)}).Bind(3, r.contentHash)
        .Bind(4, SeedKey(r.seed)).Bind(5, std::int64_t{r.clearTime}).Bind(6, std::int64_t{r.points})
        .Bind(7, r.nickName).Bind(8, r.ts).Bind(9, r.uploadedMs).BindBlob(10, r.bytes);
    put.Row();
    Exec(db_->db, "COMMIT");
    rollback.done = true;
    // Changed only after COMMIT, so a failed upload leaves the old verified time in place.
    std::lock_guard verifiedLock(verifiedMu_);
    verified_.erase(r.userId);  // the new upload took the place of the player's replay
    return UploadOutcome::Stored;
  } catch (const std::exception& e) {
    engine::Log::Error("rankd: {}", e.what());
    return UploadOutcome::Failed;
  }
}

bool SqliteReplayStore::SetState(const std::string& userId, ReplayState state, const std::string& reason) {
  std::lock_guard lock(mu_);
  try {
    Stmt q(db_->db, "UPDATE replays SET state = ?, reason = ? WHERE user_id = ?");
    q.Bind(1, std::int64_t{static_cast<int>(state)}).Bind(2, reason).Bind(3, userId);
    q.Row();
    // Must be read before the DELETE below, which would overwrite SQLite's count of changed rows.
    const bool changed = sqlite3_changes(db_->db) > 0;
    if (state == ReplayState::Verified) {
      // A verified replay settles the claim; the next upload needs a new submission first.
      Stmt drop(db_->db, "DELETE FROM claims WHERE user_id = ?");
      drop.Bind(1, userId);
      drop.Row();
    }
    if (changed) {
      Stmt time(db_->db, "SELECT clear_time FROM replays WHERE user_id = ?");
      time.Bind(1, userId);
      const std::uint32_t t = time.Row() ? static_cast<std::uint32_t>(time.Int(0)) : 0;
      std::lock_guard verifiedLock(verifiedMu_);
      if (state == ReplayState::Verified) verified_[userId] = t;
      else verified_.erase(userId);
    }
    return changed;
  } catch (const std::exception& e) {
    engine::Log::Error("rankd: {}", e.what());
    return false;
  }
}

std::optional<StoredReplay> SqliteReplayStore::Get(const std::string& userId) {
  std::lock_guard lock(mu_);
  Stmt q(db_->db, (std::string("SELECT ") + kColumns + ", bytes FROM replays WHERE user_id = ?").c_str());
  q.Bind(1, userId);
  if (!q.Row()) return std::nullopt;
  return ReadRow(q, true);
}

// Newest upload first. Without withBytes the bytes member of each result stays unfilled, which
// keeps long lists small.
std::vector<StoredReplay> SqliteReplayStore::List(ReplayState state, bool withBytes) {
  std::lock_guard lock(mu_);
  Stmt q(db_->db, (std::string("SELECT ") + kColumns + ", bytes FROM replays WHERE state = ? "
                   "ORDER BY uploaded_ms DESC").c_str());
  q.Bind(1, std::int64_t{static_cast<int>(state)});
  std::vector<StoredReplay> out;
  while (q.Row()) out.push_back(ReadRow(q, withBytes));
  return out;
}

}  // namespace rankd
