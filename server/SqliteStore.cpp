/*
 * Serves a player ranking from memory and keeps it durable in SQLite. Submissions are queued to
 * one writer thread, which commits them in batches, then updates the index, and only then calls
 * back; Rank reads the index alone, under a shared lock. Admin changes leave a row in
 * admin_events, which the writer polls about once a second to pick up changes made by other
 * processes. Separate connections serve writing, bulk reading and background checkpoints. Where
 * several locks are needed, writeMu_ is taken before readMu_, indexMu_ or checkpointRunMu_.
 */
#include "server/SqliteStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/Log.h"
#include "server/ThreadTuning.h"

namespace rankd {
namespace {

// Bounds one transaction, and so the wait of its callers: 1300 queued submissions are committed as
// 512, 512 and 276.
constexpr std::size_t kMaxBatch = 512;

// The rate limiter's clock. It is steady, so setting the system time neither refills nor drains a
// player's budget.
double MonotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// AUTOINCREMENT never reuses a seq, so a poller that remembers the last one it saw can ask for
// everything above it. A null user_id in admin_events stands for a change to the whole ranking.
// deleted_players keeps only what is needed to refuse old submissions.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  user_id     TEXT PRIMARY KEY,
  nick        TEXT NOT NULL,
  clear_time  INTEGER NOT NULL,
  reached_seq INTEGER NOT NULL,
  reached_at  INTEGER NOT NULL,
  last_ts     INTEGER NOT NULL DEFAULT 0,
  hidden      INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS deleted_players(
  user_id TEXT PRIMARY KEY,
  last_ts INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS admin_events(
  seq     INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id TEXT
);
)sql";

// A prepared statement, reset after each use.
class Stmt {
 public:
  // Lets Db start with empty statements that Open fills once the tables exist.
  Stmt() = default;
  Stmt(sqlite3* db, const char* sql) {
    // SQLITE_PREPARE_PERSISTENT tells SQLite that the statement will be kept and reused for a long
    // time.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db));
    }
  }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(Stmt&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  // Swapping hands the old statement to the temporary, whose destructor finalises it; assigning an
  // empty Stmt therefore releases the statement at once.
  Stmt& operator=(Stmt&& o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  sqlite3_stmt* get() const { return s_; }
  Stmt& Bind(int i, const std::string& v) {
    sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& Bind(int i, std::int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  int Step() { return sqlite3_step(s_); }
  // Runs a statement that returns no rows; true on success.
  bool Run() {
    // The result is saved before the reset, which makes the statement ready for its next use even
    // after a failure.
    const int rc = sqlite3_step(s_);
    Reset();
    return rc == SQLITE_DONE;
  }
  // sqlite3_reset keeps the bound values, so they are cleared separately; a parameter left unbound
  // next time is then NULL and not the previous player's value.
  void Reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  std::string Text(int col) const {
    // The text is fetched before its length: the fetch may convert the value, and
    // sqlite3_column_bytes then counts the converted form.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, col))) : std::string();
  }
  std::int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// RowToRecord reads these columns by number, so the two must change together.
const char* kSelectColumns =
    "SELECT user_id, nick, clear_time, reached_seq, reached_at, last_ts, hidden FROM players";

PlayerRecord RowToRecord(const Stmt& st) {
  PlayerRecord r;
  r.userId = st.Text(0);
  r.nickName = st.Text(1);
  r.clearTime = static_cast<std::uint32_t>(st.Int(2));
  r.reachedSeq = static_cast<std::uint64_t>(st.Int(3));
  r.reachedAtMs = st.Int(4);
  r.lastTs = st.Int(5);
  r.hidden = st.Int(6) != 0;
  return r;
}

// With SQLITE_OPEN_NOMUTEX SQLite does not serialise calls on the connection, so two threads must
// not use one at the same time. writeMu_ guards the write connection, readMu_ the read one, and
// the checkpoint one belongs to CheckpointLoop.
sqlite3* OpenConnection(const std::string& path) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still returns a handle, which holds the message and has to be closed
    // after the message is copied.
    std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + path + ": " + msg);
  }
  sqlite3_busy_timeout(db, 5000);
  return db;
}

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw std::runtime_error(std::string("sqlite: ") + msg);
  }
}

bool TryExec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Writes a player's whole row with the prepared upsert statement.
bool Upsert(Stmt& upsert, const PlayerRecord& r) {
  // The numbers match ?1 to ?7 of the upsert prepared in Open. Run clears them again, so the
  // statement can be used for row after row.
  return upsert.Bind(1, r.userId)
      .Bind(2, r.nickName)
      .Bind(3, static_cast<std::int64_t>(r.clearTime))
      .Bind(4, static_cast<std::int64_t>(r.reachedSeq))
      .Bind(5, r.reachedAtMs)
      .Bind(6, r.lastTs)
      .Bind(7, static_cast<std::int64_t>(r.hidden))
      .Run();
}

}  // namespace

struct SqliteStore::Db {
  sqlite3* write = nullptr;
  sqlite3* read = nullptr;
  sqlite3* checkpoint = nullptr;
  Stmt upsert, updateTs, begin, commit, rollback, selectOne, hide, remove, keepTs, deletedTs,
      addEvent, events, selectAll;

  ~Db() {
    // sqlite3_close refuses a connection that still has statements, and the members' own
    // destructors would run only after this body.
    for (Stmt* st : {&upsert, &updateTs, &begin, &commit, &rollback, &selectOne, &hide, &remove,
                     &keepTs, &deletedTs, &addEvent, &events, &selectAll}) {
      *st = Stmt();  // statements are finalised before their connections close
    }
    sqlite3_close(write);
    sqlite3_close(read);
    sqlite3_close(checkpoint);
  }
};

// Takes PATH.lock for this process, writing its pid there; throws when another process holds it.
int LockForServing(const std::string& path) {
  const std::string lockPath = path + ".lock";
  // O_CLOEXEC keeps a program started by this process from inheriting the descriptor, and with it
  // the lock.
  const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + lockPath + ": " + std::strerror(errno));
  // The lock decides, not the file: one left by a dead process does not block, since the kernel
  // drops the lock with its last descriptor. The pid is read only for the message.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    char pid[32] = {};
    const ssize_t n = pread(fd, pid, sizeof pid - 1, 0);
    std::string holder(pid, n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    close(fd);
    throw std::runtime_error("another server (pid " + (holder.empty() ? std::string("unknown") : holder) +
                             ") serves " + path +
                             "; one SQLite store serves one instance, several need a Redis store");
  }
  const std::string mine = std::to_string(getpid()) + "\n";
  // Without the truncation a shorter pid would leave old digits behind: "123\n" written over
  // "45678\n" reads "123\n8\n". A failure only warns, because the lock is already held.
  if (ftruncate(fd, 0) != 0 || pwrite(fd, mine.data(), mine.size(), 0) < 0) {
    engine::Log::Warning("rankd: cannot write {}: {}", lockPath, std::strerror(errno));
  }
  return fd;
}

SqliteStore::SqliteStore(const std::string& path, SqliteOptions options)
    : db_(std::make_unique<Db>()), options_(options) {
  if (options_.serverLock) lockFd_ = LockForServing(path);
  try {
    Open(path);
  } catch (...) {
    // The destructor does not run when the constructor throws, so the lock is given up here.
    if (lockFd_ >= 0) close(lockFd_);
    throw;
  }
}

void SqliteStore::Open(const std::string& path) {
  db_->write = OpenConnection(path);
  Exec(db_->write, "PRAGMA journal_mode=WAL");
  {
    Stmt mode(db_->write, "PRAGMA journal_mode");
    if (mode.Step() != SQLITE_ROW || mode.Text(0) != "wal") {
      throw std::runtime_error("cannot switch " + path + " to WAL mode");
    }
  }
  Exec(db_->write, "PRAGMA synchronous=FULL");
  Exec(db_->write, "PRAGMA wal_autocheckpoint=0");
  // When the log starts over from its beginning, SQLite cuts the file back to this size. Kept at
  // the log's bound, so that the file keeps its blocks: a commit then overwrites blocks the file
  // already has, and its fsync has no allocation to write to the file system's journal. (Cut
  // back to a few MiB, the log grew again by appending, and every commit past that point waited
  // for a journal commit of its own.)
  const std::int64_t logBound = std::int64_t{options_.restartCheckpointPages} * 4096;
  // With restartCheckpointPages at 10000, the limit is 40,960,000 bytes.
  Exec(db_->write, ("PRAGMA journal_size_limit=" + std::to_string(logBound)).c_str());
  // The tables must exist before the statements below are prepared, because preparing checks their
  // names.
  Exec(db_->write, kSchema);
  db_->read = OpenConnection(path);
  Exec(db_->read, "PRAGMA synchronous=FULL");
  db_->checkpoint = OpenConnection(path);
  Exec(db_->checkpoint, "PRAGMA synchronous=FULL");
  sqlite3_wal_hook(db_->write, &SqliteStore::OnWalCommit, this);

  Db& d = *db_;
  d.upsert = Stmt(d.write,
                  "INSERT INTO players(user_id, nick, clear_time, reached_seq, reached_at, last_ts,"
                  " hidden) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(user_id) DO UPDATE SET"
                  " nick=excluded.nick, clear_time=excluded.clear_time,"
                  " reached_seq=excluded.reached_seq, reached_at=excluded.reached_at,"
                  " last_ts=excluded.last_ts, hidden=excluded.hidden");
  d.updateTs = Stmt(d.write, "UPDATE players SET last_ts=?2 WHERE user_id=?1");
  // IMMEDIATE takes the write lock at the start, so waiting for another process happens here and
  // not halfway through a batch.
  d.begin = Stmt(d.write, "BEGIN IMMEDIATE");
  d.commit = Stmt(d.write, "COMMIT");
  d.rollback = Stmt(d.write, "ROLLBACK");
  d.selectOne = Stmt(d.write, (std::string(kSelectColumns) + " WHERE user_id=?1").c_str());
  d.hide = Stmt(d.write, "UPDATE players SET hidden=?2 WHERE user_id=?1");
  d.remove = Stmt(d.write, "DELETE FROM players WHERE user_id=?1");
  // A player may be deleted, return and be deleted again; max keeps the higher ts. With 50 kept
  // and 80 in the row, 80 remains.
  d.keepTs = Stmt(d.write,
                  "INSERT INTO deleted_players(user_id, last_ts) SELECT user_id, last_ts FROM players"
                  " WHERE user_id=?1 ON CONFLICT(user_id) DO UPDATE SET"
                  " last_ts=max(last_ts, excluded.last_ts)");
  d.deletedTs = Stmt(d.write, "SELECT last_ts FROM deleted_players WHERE user_id=?1");
  d.addEvent = Stmt(d.write, "INSERT INTO admin_events(user_id) VALUES(?1)");
  d.events = Stmt(d.write, "SELECT seq, user_id FROM admin_events WHERE seq > ?1 ORDER BY seq");
  d.selectAll = Stmt(d.read, (std::string(kSelectColumns) +
                              " ORDER BY clear_time DESC, reached_seq ASC, user_id ASC").c_str());

  {
    // Read before the index is loaded: an event that arrives in between is applied again by the
    // next poll, which is harmless, while the opposite order would miss it.
    Stmt last(d.write, "SELECT coalesce(max(seq), 0) FROM admin_events");
    if (last.Step() == SQLITE_ROW) lastEvent_ = last.Int(0);
  }
  LoadIndex();
  engine::Log::Info("rankd: sqlite store {} opened, {} players", path, index_.Size());
  // The threads start last, since they use the statements, the index and lastEvent_ at once.
  writer_ = std::thread([this] { WriterLoop(); });
  checkpointer_ = std::thread([this] { CheckpointLoop(); });
}

// The writer stops first and empties its queue, so every accepted submission still gets its
// answer. The checkpointer follows, because the writer's commits may signal it until then.
SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(queueMu_);
    stopping_ = true;
  }
  queueCv_.notify_all();
  if (writer_.joinable()) writer_.join();
  {
    std::lock_guard lock(checkpointMu_);
    checkpointStop_ = true;
  }
  checkpointCv_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
  // Copy what the log holds into the database; passive, so that an admin command finishing next
  // to a running server never holds up that server's commits.
  sqlite3_wal_checkpoint_v2(db_->write, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  // The connections close before the lock file is released, so the next server cannot start while
  // this one still has the database open.
  db_.reset();
  if (lockFd_ >= 0) close(lockFd_);  // the lock goes with the descriptor
}

// SQLite calls this from within the committing thread, with the number of pages now in the log. It
// only notes the size and signals, so the commit is not held up by copying pages. Another result
// than SQLITE_OK would surface as an error of the statement that committed.
int SqliteStore::OnWalCommit(void* self, sqlite3*, const char*, int pages) {
  auto* store = static_cast<SqliteStore*>(self);
  store->walPages_.store(pages, std::memory_order_relaxed);
  if (pages >= store->options_.passiveCheckpointPages) {
    {
      std::lock_guard lock(store->checkpointMu_);
      store->checkpointWanted_ = true;
    }
    store->checkpointCv_.notify_one();
  }
  return SQLITE_OK;
}

void SqliteStore::CheckpointLoop() {
  NameThisThread("rankd-checkpt");
  for (;;) {
    {
      std::unique_lock lock(checkpointMu_);
      checkpointCv_.wait(lock, [&] { return checkpointWanted_ || checkpointStop_; });
      if (checkpointStop_) return;
      // Cleared before the checkpoint starts, so a commit during the run asks for another one.
      checkpointWanted_ = false;
    }
    // Passive: copies what it can without waiting for, or blocking, the writer.
    std::lock_guard run(checkpointRunMu_);
    const int rc = sqlite3_wal_checkpoint_v2(db_->checkpoint, nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                             nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
      engine::Log::Warning("rankd: sqlite checkpoint failed: {}", sqlite3_errmsg(db_->checkpoint));
    }
  }
}

// Restart, not truncate: the file keeps its blocks for the commits that follow. (Truncating it
// took ~13 ms of the writer's time, every commit waiting, to give the blocks back to the file
// system, and the commits after it paid for taking them again.)
void SqliteStore::RestartLogIfLarge() {
  if (walPages_.load(std::memory_order_relaxed) < options_.restartCheckpointPages) return;
  // Holding checkpointRunMu_ keeps the background checkpoint out, as SQLite lets only one
  // checkpoint run on a database at a time and answers the other with SQLITE_BUSY.
  std::lock_guard wlock(writeMu_);
  std::lock_guard run(checkpointRunMu_);
  int logPages = 0;
  int copied = 0;
  const int rc = sqlite3_wal_checkpoint_v2(db_->write, nullptr, SQLITE_CHECKPOINT_RESTART,
                                           &logPages, &copied);
  // When a reader keeps the log busy, walPages_ stays as it is and the writer tries again after
  // its next batch.
  if (rc == SQLITE_OK) {
    walPages_.store(0, std::memory_order_relaxed);
  } else if (rc != SQLITE_BUSY) {
    engine::Log::Warning("rankd: sqlite checkpoint failed: {}", sqlite3_errmsg(db_->write));
  }
}

// Callers hold writeMu_, or have not started the threads yet, because deletedTs_ is refilled in
// place and no commit may fall between the read and the swap.
void SqliteStore::LoadIndex() {
  // Built aside and swapped in, so that queries go on meanwhile.
  RankIndex fresh;
  {
    std::lock_guard lock(readMu_);
    Stmt count(db_->read, "SELECT count(*) FROM players");
    if (count.Step() == SQLITE_ROW) fresh.Reserve(static_cast<std::size_t>(count.Int(0)));
    Stmt st(db_->read, (std::string(kSelectColumns) + " ORDER BY clear_time DESC, reached_seq ASC").c_str());
    while (st.Step() == SQLITE_ROW) fresh.Put(RowToRecord(st));
    Stmt deleted(db_->read, "SELECT user_id, last_ts FROM deleted_players");
    deletedTs_.clear();
    while (deleted.Step() == SQLITE_ROW) deletedTs_[deleted.Text(0)] = deleted.Int(1);
  }
  // Queries are shut out only for the swap and the recount, not for the reading of the table.
  std::unique_lock lock(indexMu_);
  index_.Swap(fresh);
  CountPlayers();
}

void SqliteStore::SubmitAsync(Submission s, SubmitDone done) {
  {
    std::lock_guard lock(queueMu_);
    if (!stopping_) {
      queue_.push_back(Pending{std::move(s), std::move(done)});
      // A null done marks the submission as queued. Otherwise the store is stopping, and the
      // caller gets Failed at once on its own thread, after queueMu_ is released.
      done = nullptr;
    }
  }
  if (done) {
    done(SubmitOutcome::Failed, 0);
    return;
  }
  queueCv_.notify_one();
}

void SqliteStore::WriterLoop() {
  TuneWriterThread();
  auto nextPoll = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (;;) {
    std::deque<Pending> batch;
    {
      std::unique_lock lock(queueMu_);
      // Wakes at nextPoll even with nothing queued, so admin events and the health check do not
      // depend on traffic.
      queueCv_.wait_until(lock, nextPoll, [&] { return stopping_ || !queue_.empty(); });
      while (!queue_.empty() && batch.size() < kMaxBatch) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      // Tested only with an empty batch, so submissions queued before the stop are committed
      // first.
      if (batch.empty() && stopping_) return;
    }
    if (!batch.empty()) {
      CommitBatch(batch);
      RestartLogIfLarge();
    }
    if (std::chrono::steady_clock::now() >= nextPoll) {
      PollAdminEvents();
      nextPoll = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    }
  }
}

void SqliteStore::CommitBatch(std::deque<Pending>& batch) {
  std::lock_guard wlock(writeMu_);
  Db& d = *db_;
  // The writer is the only one that changes index_, so it may read it without the lock.
  std::unordered_map<std::string, PlayerRecord> changed;
  std::vector<SubmitOutcome> outcomes(batch.size(), SubmitOutcome::Unchanged);
  std::vector<std::int64_t> retry(batch.size(), 0);
  // Numbers handed out in this batch continue from the highest in the index. A lower one ranks
  // first among equal clear times, so whoever reached a time earlier stays ahead.
  std::uint64_t seq = index_.MaxSeq();
  bool ok = d.begin.Run();
  for (std::size_t i = 0; ok && i < batch.size(); ++i) {
    const Submission& s = batch[i].submission;
    const PlayerRecord* cur = nullptr;
    // An earlier submission in the same batch is not in the index yet, so changed is asked first;
    // otherwise two from one player would both be compared with the old record.
    if (auto it = changed.find(s.userId); it != changed.end()) {
      cur = &it->second;
    } else {
      cur = index_.Find(s.userId);
    }
    std::int64_t lastTs = cur ? cur->lastTs : 0;
    if (!cur) {
      if (auto it = deletedTs_.find(s.userId); it != deletedTs_.end()) lastTs = it->second;
    }
    // With lastTs 100, ts 100 is refused and 101 accepted; ts 0 skips the check. For a deleted
    // player lastTs comes from deletedTs_.
    if (s.ts != 0 && s.ts <= lastTs) {
      outcomes[i] = SubmitOutcome::Replayed;
      continue;
    }
    // Comes after the replay check, so repeated bodies use up no budget. A limited submission
    // leaves last_ts alone and can be sent again unchanged after the wait.
    if (budget_) {
      if (const std::int64_t wait = budget_->Take(s.userId, MonotonicSeconds())) {
        outcomes[i] = SubmitOutcome::RateLimited;
        retry[i] = wait;
        continue;
      }
    }
    const std::uint32_t best = cur ? cur->clearTime : 0;
    // With a best of 300, a 310 is stored under a new seq, while another 300 keeps the old seq and
    // at most moves last_ts. A new player starts from 0, so a clear time of 0 creates no row.
    if (s.clearTime > best) {
      PlayerRecord r;
      r.userId = s.userId;
      r.nickName = s.nickName;
      r.clearTime = s.clearTime;
      r.reachedSeq = ++seq;
      r.reachedAtMs = s.nowMs;
      r.lastTs = std::max(lastTs, s.ts);
      // A player hidden by an admin stays hidden after improving.
      r.hidden = cur && cur->hidden;
      ok = Upsert(d.upsert, r);
      changed[r.userId] = std::move(r);
      outcomes[i] = SubmitOutcome::Improved;
    } else if (cur && s.ts > cur->lastTs) {
      PlayerRecord r = *cur;
      r.lastTs = s.ts;
      ok = d.updateTs.Bind(1, r.userId).Bind(2, r.lastTs).Run();
      changed[r.userId] = std::move(r);
    }
  }
  if (ok) ok = d.commit.Run();
  healthy_.store(ok, std::memory_order_relaxed);
  if (!ok) {
    engine::Log::Error("rankd: sqlite commit failed: {}", sqlite3_errmsg(d.write));
    // Autocommit is on when BEGIN failed or SQLite has already rolled back by itself; ROLLBACK
    // would then be an error.
    if (!sqlite3_get_autocommit(d.write)) d.rollback.Run();
    // The batch stands or falls as one transaction, so all its submissions fail together and the
    // index stays untouched.
    for (Pending& p : batch) p.done(SubmitOutcome::Failed, 0);
    return;
  }
  // The index changes only after the commit, so a query never shows a result that the disk could
  // still lose.
  if (!changed.empty()) {
    std::unique_lock lock(indexMu_);
    for (const auto& [id, r] : changed) index_.Put(r);
    CountPlayers();
  }
  // The index is already updated, so a Rank call made after the answer sees the new time. The
  // callbacks run on the writer thread with writeMu_ held; a slow one delays the next batch.
  for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(outcomes[i], retry[i]);
}

std::optional<RankView> SqliteStore::Rank(const std::string& userId) {
  std::shared_lock lock(indexMu_);
  return index_.View(userId);
}

bool SqliteStore::LimitPlayersInStore(const RateLimit& limit) {
  // CommitBatch uses budget_ under the same mutex, so the limiter cannot be replaced in the middle
  // of a batch.
  std::lock_guard wlock(writeMu_);
  budget_ = std::make_unique<RateLimiter>(limit);
  return true;
}

// Must run inside the transaction of the change it reports, with writeMu_ held, so that other
// processes see both or neither.
bool SqliteStore::RecordAdminEvent(const char* userIdOrNull) {
  Stmt& st = db_->addEvent;
  if (userIdOrNull) {
    st.Bind(1, std::string(userIdOrNull));
  } else {
    sqlite3_bind_null(st.get(), 1);
  }
  if (!st.Run()) return false;
  lastEvent_ = sqlite3_last_insert_rowid(db_->write);
  return true;
}

// Brings one player's index entry in line with the database; the caller holds writeMu_. It reads
// on the write connection and so sees the change just committed.
void SqliteStore::ReloadPlayer(const std::string& userId) {
  Stmt& st = db_->selectOne;
  st.Bind(1, userId);
  std::optional<PlayerRecord> r;
  if (st.Step() == SQLITE_ROW) r = RowToRecord(st);
  // A SELECT left unfinished would keep its read transaction open and hold back checkpoints.
  st.Reset();
  if (!r) {
    Stmt& del = db_->deletedTs;
    del.Bind(1, userId);
    // The kept ts must reach deletedTs_, or CommitBatch would accept a deleted player's old
    // submission until the next full load.
    if (del.Step() == SQLITE_ROW) deletedTs_[userId] = del.Int(0);
    del.Reset();
  }
  std::unique_lock lock(indexMu_);
  if (r) {
    index_.Put(*r);
  } else {
    index_.Remove(userId);
  }
  CountPlayers();
}

bool SqliteStore::AdminChange(const std::string& userId, const std::function<bool(Db&)>& statement) {
  std::lock_guard wlock(writeMu_);
  Db& d = *db_;
  if (!d.begin.Run()) return false;
  bool ok = statement(d);
  // Read before the event is inserted, since that INSERT would set the count to 1. For an unknown
  // player the event is still committed and the answer is false, the same as for a failure.
  const bool found = ok && sqlite3_changes(d.write) > 0;
  ok = ok && RecordAdminEvent(userId.c_str()) && d.commit.Run();
  if (!ok) {
    d.rollback.Run();
    return false;
  }
  ReloadPlayer(userId);
  return found;
}

bool SqliteStore::SetHidden(const std::string& userId, bool hidden) {
  return AdminChange(userId, [&](Db& d) {
    // SQLite counts a matched row even when the value stays the same, so hiding a hidden player
    // again still returns true.
    return d.hide.Bind(1, userId).Bind(2, static_cast<std::int64_t>(hidden)).Run();
  });
}

bool SqliteStore::Delete(const std::string& userId) {
  // The player's last accepted "ts" outlives it: a captured old body must not bring it back.
  return AdminChange(userId, [&](Db& d) {
    // keepTs copies from the row that remove deletes, so it has to run first. The count that
    // AdminChange reads is then that of the DELETE.
    return d.keepTs.Bind(1, userId).Run() && d.remove.Bind(1, userId).Run();
  });
}

// Uses the read connection, so commits go on during a long export. Hidden players are included.
std::vector<PlayerRecord> SqliteStore::Export() {
  std::vector<PlayerRecord> all;
  std::lock_guard lock(readMu_);
  Stmt& st = db_->selectAll;
  while (st.Step() == SQLITE_ROW) all.push_back(RowToRecord(st));
  st.Reset();
  return all;
}

std::optional<std::uint64_t> SqliteStore::Rebuild() {
  {
    std::lock_guard wlock(writeMu_);
    // REINDEX rebuilds SQLite's indexes in a transaction of its own; the one begun here carries
    // only the event that makes other processes reload.
    if (!TryExec(db_->write, "REINDEX") || !db_->begin.Run()) return std::nullopt;
    if (!RecordAdminEvent(nullptr) || !db_->commit.Run()) {
      db_->rollback.Run();
      return std::nullopt;
    }
    LoadIndex();
  }
  return PlayerCount();
}

// Adds or overwrites the given players in one transaction and leaves others in the table as they
// are. On a failure nothing is kept.
bool SqliteStore::Import(const std::vector<PlayerRecord>& players) {
  // Inserting in key order keeps the table's b-tree appends sequential: much faster in bulk.
  std::vector<const PlayerRecord*> sorted;
  sorted.reserve(players.size());
  for (const PlayerRecord& r : players) sorted.push_back(&r);
  std::sort(sorted.begin(), sorted.end(),
            [](const PlayerRecord* a, const PlayerRecord* b) { return a->userId < b->userId; });
  {
    std::lock_guard wlock(writeMu_);
    Db& d = *db_;
    if (!d.begin.Run()) return false;
    bool ok = true;
    for (const PlayerRecord* p : sorted) {
      const PlayerRecord& r = *p;
      ok = Upsert(d.upsert, r);
      if (!ok) break;
    }
    ok = ok && RecordAdminEvent(nullptr) && d.commit.Run();
    if (!ok) {
      d.rollback.Run();
      return false;
    }
    // Still under writeMu_, so no batch can work from the old index once the rows are committed.
    LoadIndex();
  }
  return true;
}

bool SqliteStore::PollAdminEvents() {
  std::lock_guard wlock(writeMu_);
  // Read inside a write transaction: taking the write lock is the check that commits go through
  // (another process holding it, or a failing disk, makes the store unhealthy).
  const bool writable = db_->begin.Run();
  Stmt& st = db_->events;
  // Asks only for events above the last one seen: with lastEvent_ at 7, the first row can be 8.
  st.Bind(1, lastEvent_);
  std::vector<std::optional<std::string>> users;
  int rc = SQLITE_ROW;
  while ((rc = st.Step()) == SQLITE_ROW) {
    lastEvent_ = st.Int(0);
    if (sqlite3_column_type(st.get(), 1) == SQLITE_NULL) {
      users.emplace_back(std::nullopt);
    } else {
      users.emplace_back(st.Text(1));
    }
  }
  st.Reset();
  if (writable && !db_->commit.Run()) db_->rollback.Run();
  const bool answered = writable && rc == SQLITE_DONE;
  // exchange returns the previous state, so a long outage logs one error at its start and one
  // message at its end, not one a second.
  if (answered != healthy_.exchange(answered, std::memory_order_relaxed)) {
    if (answered) {
      engine::Log::Info("rankd: sqlite store answers again");
    } else {
      engine::Log::Error("rankd: sqlite store does not answer: {}", sqlite3_errmsg(db_->write));
    }
  }
  for (const auto& u : users) {
    if (!u) {
      // A full load covers the other events read as well: for "a", null, "b" the player a is
      // reloaded, then everything, and b needs no step of its own.
      LoadIndex();
      engine::Log::Info("rankd: ranking reloaded after an admin rebuild");
      return answered;
    }
    ReloadPlayer(*u);
  }
  if (!users.empty()) engine::Log::Info("rankd: {} admin change(s) applied", users.size());
  return answered;
}

// Meant for a time without writes: the table is read before the index is locked, so a commit in
// between would count as a difference.
bool SqliteStore::IndexAgreesWithDatabase() {
  std::vector<PlayerRecord> db = Export();
  std::shared_lock lock(indexMu_);
  // With equal sizes, finding every database row in the index also shows that the index holds no
  // extra player.
  if (db.size() != index_.Size()) return false;
  for (const PlayerRecord& r : db) {
    const PlayerRecord* m = index_.Find(r.userId);
    if (!m || m->nickName != r.nickName || m->clearTime != r.clearTime ||
        m->reachedSeq != r.reachedSeq || m->hidden != r.hidden || m->lastTs != r.lastTs) {
      return false;
    }
  }
  return true;
}

}  // namespace rankd
