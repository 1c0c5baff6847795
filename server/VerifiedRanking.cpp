/*
 * Takes a claimed best through to the ranking: the claim is held, the uploaded replay is stored as
 * pending and answered, and after a re-run that matches it the claim is submitted and the verdict
 * stored. Store work is posted to io_, apart from the poller's listing and Watchable. A replay in
 * progress holds its player's place in verifying_ and one count in busy_, both under mu_, and must
 * give each back exactly once. Polling feeds pending replays into the same path, so work left by a
 * stop is resumed.
 */
#include "server/VerifiedRanking.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <span>

#include "engine/core/Log.h"
#include "ranking/RequestSigning.h"
#include "server/ReplayCheck.h"

namespace rankd {
namespace {

// An entry holds a whole encoded replay, so this count is what limits the cache's memory.
constexpr std::size_t kWatchCacheEntries = 256;
// How long a replay taken for verification stays this server's when its verdict does not come
// (the server stopped or died): another server on the same store takes it after that.
constexpr std::chrono::minutes kVerificationLease{10};

std::string ErrorJson(Rejection r, std::string_view reason = {}) {
  nlohmann::ordered_json j{{"result", 0}, {"error", Info(r).reason}};
  if (!reason.empty()) j["reason"] = reason;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Refuse(const VerifiedRanking::Done& done, Rejection r, std::string_view reason = {}) {
  done(Info(r).status, ErrorJson(r, reason), r);
}

// A view only: the string must outlive the span.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

VerifiedRanking::VerifiedRanking(RankStore& ranking, ReplayStore& replays, VerifierPool& verifier)
    : ranking_(ranking), replays_(replays), verifier_(verifier) {}

std::vector<bool> VerifiedRanking::Watchable(const std::vector<RankEntry>& rows) {
  std::vector<std::string> ids;
  ids.reserve(rows.size());
  for (const RankEntry& e : rows) ids.push_back(e.userId);
  const std::vector<std::uint32_t> verified = replays_.VerifiedTimes(ids);
  std::vector<bool> out(rows.size());
  // Zero stands for no verified replay. A replay of another time does not count either: with 100
  // verified and 95 in the row, the answer is false.
  for (std::size_t i = 0; i < rows.size(); ++i) out[i] = verified[i] != 0 && verified[i] == rows[i].clearTime;
  return out;
}

VerifiedRanking::~VerifiedRanking() {
  {
    // Set under mu_, so that the poller cannot miss the notification between testing stopping_ and
    // going to sleep.
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  stop_.notify_all();
  // The poller goes first so that it queues nothing more. WaitIdle then holds destruction until
  // the replays under way have let go, as their callbacks use this object.
  if (poller_.joinable()) poller_.join();
  verifier_.Stop();
  WaitIdle();
}

void VerifiedRanking::StartPolling(std::chrono::milliseconds poll) {
  poller_ = std::thread([this, poll] { Poll(poll); });
}

void VerifiedRanking::Poll(std::chrono::milliseconds poll) {
  std::unique_lock lock(mu_);
  while (!stopping_) {
    // QueuePending locks mu_ itself, and the mutex is not recursive.
    lock.unlock();
    try {
      QueuePending();
    } catch (const std::exception& e) {
      // An exception leaving the thread would end the process; here the next round tries again.
      engine::Log::Error("rankd: replay store: {}", e.what());
    }
    lock.lock();
    stop_.wait_for(lock, poll, [&] { return stopping_; });
  }
}

void VerifiedRanking::End() {
  std::lock_guard lock(mu_);
  // Notified with mu_ held, so a destructor waiting in WaitIdle cannot go on and destroy idle_
  // during the call.
  if (--busy_ == 0) idle_.notify_all();
}

void VerifiedRanking::WaitIdle() {
  std::unique_lock lock(mu_);
  idle_.wait(lock, [&] { return busy_ == 0; });
}

void VerifiedRanking::HoldClaim(Submission s, Done done) {
  io_.Post([this, s = std::move(s), done = std::move(done)] {
    switch (replays_.HoldClaim(s)) {
      case SubmitOutcome::Improved:
      // A claim that changes nothing is still a success for the player.
      case SubmitOutcome::Unchanged: return done(200, "{\"result\":1}", Rejection::None);
      case SubmitOutcome::Replayed: return Refuse(done, Rejection::ReplayedTs);
      default: return Refuse(done, Rejection::StoreUnavailable);
    }
  });
}

void VerifiedRanking::Upload(ParsedRequest req, std::int64_t nowMs, Done done) {
  auto bytes = Base64UrlDecode(req.replay);
  if (!bytes) return Refuse(done, Rejection::BadReplayEncoding);
  ReplayHeaderRead read = ReadReplayHeader(Bytes(*bytes));
  if (!read.header) return Refuse(done, Rejection::BadReplay, read.reason);
  const ReplayHeader& h = *read.header;
  const std::string hash = HashHex(h.contentHash);
  // The request's hash, time and points must all equal those in the file's header; a mismatch is
  // refused before anything is stored or counted.
  if (hash != req.contentHash) return Refuse(done, Rejection::ReplayMismatch, "contentHash is not the replay's");
  if (h.seconds != req.clearTime || h.points != req.points) {
    return Refuse(done, Rejection::ReplayMismatch,
                  fmt::format("the replay claims {} s and {} points", h.seconds, h.points));
  }
  StoredReplay r;
  r.userId = std::move(req.userId);
  r.contentHash = hash;
  r.seed = h.seed;
  r.clearTime = h.seconds;
  r.points = h.points;
  r.bytes = std::move(*bytes);
  r.ts = req.ts;
  r.uploadedMs = nowMs;
  {
    std::lock_guard lock(mu_);
    // Counted before posting, so WaitIdle cannot see zero while the task is still queued.
    ++busy_;
  }
  io_.Post([this, r = std::move(r), done = std::move(done)]() mutable {
    std::optional<Submission> claim = replays_.Claim(r.userId);
    if (claim) r.nickName = claim->nickName;
    bool mine = false;  // this upload holds the player's place among those being verified
    {
      std::lock_guard lock(mu_);
      // The place is taken before the replay is stored: otherwise a poll could find the new
      // pending row and queue it a second time.
      mine = verifying_.insert(r.userId).second;
    }
    // One replay of a player at a time: the store keeps one per player.
    const UploadOutcome outcome = replays_.StoreUpload(r, !mine);
    if (outcome == UploadOutcome::Stored) {
      done(200, "{\"result\":1,\"state\":\"pending\"}", Rejection::None);
      engine::Log::Info("rankd: replay of {} s from {} queued for verification", r.clearTime, r.userId);
      return Verify(std::move(r));
    }
    // The player's place is free again before the answer lets its next upload in.
    if (mine) {
      // Only the upload that inserted the id may erase it. One that came second would free the
      // place of the replay still being verified.
      std::lock_guard lock(mu_);
      verifying_.erase(r.userId);
    }
    switch (outcome) {
      case UploadOutcome::NoClaim: Refuse(done, Rejection::NoClaim); break;
      case UploadOutcome::ReplayedTs: Refuse(done, Rejection::ReplayedTs); break;
      case UploadOutcome::SeedUsed: Refuse(done, Rejection::ReplayUsed); break;
      case UploadOutcome::SeedOfOther: Refuse(done, Rejection::ReplayOfOther); break;
      case UploadOutcome::Busy: Refuse(done, Rejection::ReplayBusy); break;
      default: Refuse(done, Rejection::StoreUnavailable); break;
    }
    // Releases the count of a refused upload; a stored one has passed its count on to Verify.
    End();
  });
}

// Runs on io_ with one Begin() held, which Settle's end releases.
void VerifiedRanking::Verify(StoredReplay r) {
  // Each return from here on must release the place and the count once, through LeftForLater, the
  // branch below or Settle.
  if (LeftForLater(r.userId)) return;
  if (!replays_.TakeForVerification(r.userId, kVerificationLease)) {
    // Another server on the same store verifies it.
    std::lock_guard lock(mu_);
    verifying_.erase(r.userId);
    if (--busy_ == 0) idle_.notify_all();
    return;
  }
  const auto read = ReadReplayHeader(Bytes(r.bytes));
  // Frames are checked here first, so a malformed file never occupies the verifier. An empty
  // refusal means no objection.
  std::string refusal = read.header ? CheckReplayFrames(Bytes(r.bytes), *read.header) : read.reason;
  if (!refusal.empty()) return Settle(r.userId, ReplayState::Refused, refusal);
  // The bytes are copied before the callback takes `r`: argument order is unspecified, and a
  // moved-from `r` would hand the verifier an empty file.
  std::string bytes = r.bytes;
  verifier_.Post(std::move(bytes), [this, r = std::move(r)](VerifierVerdict v) {
    io_.Post([this, r, v = std::move(v)] {
      // Asked again because a stop may have begun during the re-run; the verdict is then dropped
      // and the replay stays pending.
      if (LeftForLater(r.userId)) return;
      switch (v.kind) {
        case VerifierVerdict::Matches: break;
        case VerifierVerdict::Unverifiable:
        // Neither verdict says the run is wrong, so the replay goes where an operator can requeue
        // it instead of being refused.
        case VerifierVerdict::Failed: return Settle(r.userId, ReplayState::Unverifiable, v.reason);
        default: return Settle(r.userId, ReplayState::Refused, v.reason);
      }
      if (v.seconds != r.clearTime || v.points != r.points) {
        return Settle(r.userId, ReplayState::Refused,
                      fmt::format("re-run gives {} s and {} points, the replay claims {} s and {} points",
                                  v.seconds, v.points, r.clearTime, r.points));
      }
      // Read again because the player may have claimed a new best during the re-run: if 100 was
      // verified but the claim is now 95, this replay no longer proves it.
      std::optional<Submission> claim = replays_.Claim(r.userId);
      if (!claim || claim->clearTime != r.clearTime) {
        return Settle(r.userId, ReplayState::Refused, "its claimed best was replaced meanwhile");
      }
      ranking_.SubmitAsync(*claim, [this, userId = r.userId](SubmitOutcome outcome, std::int64_t) {
        // No check for stopping here: the ranking has already answered, so the outcome is recorded
        // even during a stop.
        io_.Post([this, userId, outcome] {
          if (outcome == SubmitOutcome::Improved || outcome == SubmitOutcome::Unchanged) {
            return Settle(userId, ReplayState::Verified, "");
          }
          // The best could not reach the ranking (store down, budget spent): try again later.
          Settle(userId, ReplayState::Unverifiable, "verified, but the ranking store refused it");
        });
      });
    });
  });
}

// While the server stops, what is not verified yet stays pending for the next start.
bool VerifiedRanking::LeftForLater(const std::string& userId) {
  // When this returns true, place and count are already released, so the caller must return
  // without calling Settle or End.
  std::lock_guard lock(mu_);
  if (!stopping_) return false;
  verifying_.erase(userId);
  if (--busy_ == 0) idle_.notify_all();
  return true;
}

// The order matters. The state is written before the place is freed, or a poll could still find
// the replay pending and verify it twice. The cached answer is dropped after the write, and End
// comes last because WaitIdle may return as soon as it has run.
void VerifiedRanking::Settle(const std::string& userId, ReplayState state, const std::string& reason) {
  replays_.SetState(userId, state, reason);
  if (state == ReplayState::Verified) {
    engine::Log::Info("rankd: replay of {} verified", userId);
  } else {
    engine::Log::Warning("rankd: replay of {} {}: {}", userId, StateText(state), reason);
  }
  {
    std::lock_guard lock(mu_);
    if (cache_.erase(userId)) cacheOrder_.remove(userId);
    verifying_.erase(userId);
  }
  End();
}

int VerifiedRanking::QueuePending() {
  int n = 0;
  for (StoredReplay& listed : replays_.List(ReplayState::Pending)) {
    {
      std::lock_guard lock(mu_);
      // A failed insert means the player's replay is already queued or being verified.
      if (stopping_ || !verifying_.insert(listed.userId).second) continue;
      ++busy_;
    }
    // The bytes only of those queued now: a backlog is listed every poll.
    io_.Post([this, userId = std::move(listed.userId)] {
      std::optional<StoredReplay> r = replays_.Get(userId);
      // The state may have changed between the listing and this task, so only a replay that is
      // still pending goes on.
      if (!r || r->state != ReplayState::Pending) {
        std::lock_guard lock(mu_);
        verifying_.erase(userId);
        if (--busy_ == 0) idle_.notify_all();
        return;
      }
      Verify(std::move(*r));
    });
    ++n;
  }
  return n;
}

void VerifiedRanking::Watch(std::string userId, Done done) {
  io_.Post([this, userId = std::move(userId), done = std::move(done)] {
    // Only a ranked player's run is shown: not a hidden or deleted one's.
    std::optional<RankView> view = ranking_.Rank(userId);
    if (!view) return Refuse(done, Rejection::StoreUnavailable);
    if (view->mine.rank == 0) return Refuse(done, Rejection::NoReplay);
    {
      std::lock_guard lock(mu_);
      // Looked up only after the rank check above, so a cached answer is not served for a player
      // who has since been hidden.
      if (auto it = cache_.find(userId); it != cache_.end()) return done(200, it->second, Rejection::None);
    }
    std::optional<StoredReplay> r = replays_.Get(userId);
    // The replay must be of the ranked time itself, not of an earlier best.
    if (!r || r->state != ReplayState::Verified || view->mine.clearTime != r->clearTime) {
      return Refuse(done, Rejection::NoReplay);
    }
    nlohmann::ordered_json j{{"result", 1},
                             {"userId", userId},
                             {"nickName", view->mine.nickName},
                             {"clearTime", r->clearTime},
                             {"points", r->points},
                             {"contentHash", r->contentHash},
                             {"replay", Base64UrlEncode(r->bytes)}};
    std::string body = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    {
      std::lock_guard lock(mu_);
      // Two requests may build the same answer at once; only the first insert adds the id to
      // cacheOrder_, which keeps both containers in step.
      if (cache_.emplace(userId, body).second) {
        cacheOrder_.push_back(userId);
        // The 257th entry pushes out the one inserted earliest, however recently it was read.
        if (cacheOrder_.size() > kWatchCacheEntries) {
          cache_.erase(cacheOrder_.front());
          cacheOrder_.pop_front();
        }
      }
    }
    done(200, std::move(body), Rejection::None);
  });
}

}  // namespace rankd
