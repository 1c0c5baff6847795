/*
 * Turns one request body into one reply. Handle and HandleAsync both make a Call and pass it
 * through Start to Process, which runs the checks and then hands the work to the ranking, the
 * reader pool, the store or the verified ranking. Those paths lead to Finish, which records the
 * metrics, delivers the reply and lowers the count that WaitIdle watches. Callbacks share
 * ownership of the Call, so it outlives the function that started it.
 */
#include "server/RankService.h"

#include <fmt/format.h>

#include <chrono>

#include "engine/core/Log.h"
#include "ranking/RequestSigning.h"
#include "server/VerifiedRanking.h"

namespace rankd {
namespace {

// For durations and rate budgets: this clock does not jump when the system time is set.
double MonotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::int64_t SystemMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void AppendJsonString(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative,
        // count as below 0x20 and be escaped. Bytes from 0x20 up are copied as they are, apart
        // from the quote and the backslash.
        if (static_cast<unsigned char>(c) < 0x20) {
          fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned>(c));
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void AppendEntry(std::string& out, const RankEntry& e, const bool* replay = nullptr) {
  out += "{\"nickName\":";
  AppendJsonString(out, e.nickName);
  fmt::format_to(std::back_inserter(out), ",\"clearTime\":{},\"rank\":{}", e.clearTime, e.rank);
  if (replay) {
    // The verified ranking's rows name their player, for "103", and say whether its run is served.
    out += ",\"userId\":";
    AppendJsonString(out, e.userId);
    out += *replay ? ",\"replay\":true" : ",\"replay\":false";
  }
  out.push_back('}');
}

Reply Refusal(Rejection r, std::int64_t retry = 0) {
  return Reply{Info(r).status, RankService::ErrorBody(r), retry, r};
}

// Ranking reads that wait on a network store: one thread for each of its pooled connections.
constexpr int kReaderThreads = 32;

}  // namespace

struct RankService::Call {
  double start = MonotonicSeconds();
  Command cmd = Command::Other;
  Done done;
  // The first to set it delivers the reply; later attempts are dropped.
  std::atomic<bool> finished{false};
  bool waited = false;    // Handle waits for it
  bool released = false;  // idleMu_: Finish is done with the service
};

RankService::RankService(RankStore& store, ServiceOptions options, WallClock clock,
                         VerifiedRanking* verified)
    : store_(store),
      verified_(verified),
      options_(options),
      clock_(clock ? std::move(clock) : WallClock(SystemMillis)),
      perPlayer_(options.perPlayer),
      perAddress_(options.perAddress) {
  InitCrypto();
  // When the store declines, Process spends the player's budget from perPlayer_ instead.
  playersLimitedInStore_ = store_.LimitPlayersInStore(options_.perPlayer);
  // A null readers_ tells Process to answer rankings on the calling thread.
  if (!store_.RanksFromMemory()) readers_ = std::make_unique<WorkerPool>(kReaderThreads);
}

RankService::~RankService() = default;

std::string RankService::ErrorBody(Rejection r) {
  std::string out = "{\"result\":0,\"error\":";
  AppendJsonString(out, Info(r).reason);
  out += "}";
  return out;
}

std::string RankService::RankBody(const RankView& view, const std::vector<bool>* replay) {
  std::string out;
  // Only an estimate: ten rows reserve 704 bytes, or 1344 with replay flags; longer names just
  // make the string grow.
  out.reserve(64 + (replay ? 128 : 64) * view.topTen.size());
  out += "{\"result\":1,\"topTen\":[";
  for (std::size_t i = 0; i < view.topTen.size(); ++i) {
    if (i) out.push_back(',');
    // A row without a flag counts as not served, so a short vector is not read past its end.
    const bool served = replay && i < replay->size() && (*replay)[i];
    AppendEntry(out, view.topTen[i], replay ? &served : nullptr);
  }
  out += "],\"myRank\":";
  AppendEntry(out, view.mine);
  out += "}";
  return out;
}

Reply RankService::Refuse(Rejection r, std::int64_t retryAfterSeconds) {
  // The command is not known here, so the refusal counts under Other and adds a zero duration to
  // the answer histogram.
  metrics_.Record(Command::Other, r, 0);
  return Refusal(r, retryAfterSeconds);
}

std::int64_t RankService::TakeAddressToken(std::string_view address) {
  return perAddress_.Take(address, MonotonicSeconds());
}

Reply RankService::Handle(std::string_view body, std::string_view address) {
  // The reply is taken once Finish has let go of the service, not when it is handed over: the
  // caller may destroy the service as soon as this returns.
  Reply reply;
  auto call = std::make_shared<Call>();
  call->waited = true;
  // Capturing the local by reference holds because Handle does not return before released is set,
  // which comes after this callback.
  call->done = [&reply](Reply r) { reply = std::move(r); };
  Start(body, address, call);
  std::unique_lock lock(idleMu_);
  idleCv_.wait(lock, [&] { return call->released; });
  return reply;
}

bool RankService::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(idleMu_);
  // True only means that nothing was in flight at that moment; the caller must stop handing in
  // requests first.
  return idleCv_.wait_for(lock, limit, [&] { return inFlight_ == 0; });
}

int RankService::InFlight() {
  std::lock_guard lock(idleMu_);
  return inFlight_;
}

void RankService::HandleAsync(std::string_view body, std::string_view address, Done done) {
  auto call = std::make_shared<Call>();
  call->done = std::move(done);
  Start(body, address, call);
}

void RankService::Start(std::string_view body, std::string_view address, const std::shared_ptr<Call>& call) {
  {
    std::lock_guard lock(idleMu_);
    // Counted before Process, which may reach Finish and lower the count before it returns.
    ++inFlight_;
  }
  try {
    Process(body, address, call);
  } catch (const std::exception& e) {
    FinishFailed(*call, e.what());
  }
}

void RankService::Finish(Call& call, Reply reply) {
  // A late failure after a delivered reply ends here. This is also why done must not throw:
  // finished is already set, so a second Finish would return without lowering inFlight_.
  if (call.finished.exchange(true)) return;
  metrics_.Record(call.cmd, reply.rejection, MonotonicSeconds() - call.start);
  reply.command = call.cmd;
  call.done(std::move(reply));
  std::lock_guard lock(idleMu_);
  call.released = true;
  // Handle waits for its own call, not for zero, so it is woken even while others are in flight.
  // Notifying under the lock keeps a waiter from going on, and perhaps destroying the service,
  // before notify_all has returned.
  if (--inFlight_ == 0 || call.waited) idleCv_.notify_all();
}

void RankService::FinishFailed(Call& call, const char* what) {
  engine::Log::Error("rankd: request failed: {}", what);
  Finish(call, Refusal(Rejection::InternalError));
}

Reply RankService::RankReply(const std::string& userId) {
  auto view = store_.Rank(userId);
  if (!view) return Refusal(Rejection::StoreUnavailable);
  if (!verified_) return Reply{200, RankBody(*view), 0};
  const std::vector<bool> replay = verified_->Watchable(view->topTen);
  return Reply{200, RankBody(*view, &replay), 0};
}

Reply RankService::SubmitReply(SubmitOutcome outcome, std::int64_t retryAfterSeconds) {
  switch (outcome) {
    case SubmitOutcome::Improved:
    // The client is not told whether its best improved.
    case SubmitOutcome::Unchanged: return Reply{200, "{\"result\":1}", 0};
    case SubmitOutcome::Replayed: return Refusal(Rejection::ReplayedTs);
    case SubmitOutcome::RateLimited: return Refusal(Rejection::RateLimited, retryAfterSeconds);
    case SubmitOutcome::Failed: break;
  }
  return Refusal(Rejection::StoreUnavailable);
}

void RankService::Process(std::string_view body, std::string_view address,
                          const std::shared_ptr<Call>& call) {
  const double now = MonotonicSeconds();
  // Spent before parsing, so malformed bodies use up the address's rate too. Take returns 0 when
  // the request is allowed, otherwise the seconds to wait.
  if (auto wait = perAddress_.Take(address, now)) {
    return Finish(*call, Refusal(Rejection::RateLimited, wait));
  }

  ParseResult parsed = ParseRequest(body, options_.limits);
  // Set before the refusals below, so that they are counted under the parsed command.
  call->cmd = parsed.command;
  if (options_.maxBodyBytes && body.size() > options_.maxBodyBytes && parsed.command != Command::Replay) {
    return Finish(*call, Refusal(Rejection::BodyTooLarge));
  }
  if (!parsed.request) return Finish(*call, Refusal(parsed.rejection));
  ParsedRequest& req = *parsed.request;
  if ((req.command == Command::Replay || req.command == Command::Watch) && !verified_) {
    return Finish(*call, Refusal(Rejection::ReplaysOff));
  }
  // Watch leaves here and Rank just below, both ahead of the clock, signature and player checks.
  // Watch has no use for the time, hence 0.
  if (req.command == Command::Watch) return ProcessVerified(std::move(req), 0, call);

  if (req.command == Command::Rank) {
    if (!readers_) return Finish(*call, RankReply(req.userId));
    // The task owns its copy of the user id, since req is gone once Process returns. It catches
    // for itself because Start's handler does not cover the pool's thread.
    readers_->Post([this, call, userId = std::move(req.userId)] {
      try {
        Finish(*call, RankReply(userId));
      } catch (const std::exception& e) {
        FinishFailed(*call, e.what());
      }
    });
    return;
  }

  const std::int64_t nowMs = clock_();
  if (req.hasSig) {
    // Both ends are inclusive: with the default 300,000 ms, a ts exactly five minutes off still
    // passes.
    if (req.ts > nowMs + options_.maxClockSkewMs || req.ts < nowMs - options_.maxClockSkewMs) {
      return Finish(*call, Refusal(Rejection::StaleTs));
    }
    const std::string message =
        req.command == Command::Replay
            ? ReplaySigningString(req.userId, req.contentHash, req.clearTimeText, req.pointsText,
                                  req.replay, req.tsText)
            : SigningString(CommandText(req.command), req.userId, req.nickName, req.clearTimeText,
                            req.tsText);
    if (!Verify(req.userId, message, req.sig)) return Finish(*call, Refusal(Rejection::BadSignature));
  }
  // Under verification the store sees a best only once it is verified: players are limited here.
  if (!playersLimitedInStore_ || verified_) {
    // Comes after the signature check, so a body with a bad signature costs the player it names
    // nothing.
    if (auto wait = perPlayer_.Take(req.userId, now)) {
      return Finish(*call, Refusal(Rejection::RateLimited, wait));
    }
  }

  if (verified_) return ProcessVerified(std::move(req), nowMs, call);
  // Without a signature the ts was not checked, so 0 is passed on in its place.
  Submission s{req.userId, req.nickName, req.clearTime, req.hasSig ? req.ts : 0, nowMs};
  store_.SubmitAsync(std::move(s), [this, call](SubmitOutcome outcome, std::int64_t retry) {
    try {
      Finish(*call, SubmitReply(outcome, retry));
    } catch (const std::exception& e) {
      FinishFailed(*call, e.what());
    }
  });
}

void RankService::ProcessVerified(ParsedRequest req, std::int64_t nowMs,
                                  const std::shared_ptr<Call>& call) {
  // Gives no retry time, so replies made through it carry 0.
  auto done = [this, call](int status, std::string body, Rejection r) {
    try {
      Finish(*call, Reply{status, std::move(body), 0, r});
    } catch (const std::exception& e) {
      FinishFailed(*call, e.what());
    }
  };
  switch (req.command) {
    case Command::Submit:
      // The store is not called here: the claim goes to the verified ranking, with the same fields
      // as a direct submission.
      return verified_->HoldClaim(
          Submission{req.userId, req.nickName, req.clearTime, req.hasSig ? req.ts : 0, nowMs}, done);
    case Command::Replay: return verified_->Upload(std::move(req), nowMs, done);
    // Reached for Watch; Process has already answered Rank.
    default: return verified_->Watch(std::move(req.userId), done);
  }
}

}  // namespace rankd
