#include "server/RankService.h"

#include <fmt/format.h>

#include <chrono>

#include "ranking/RequestSigning.h"

namespace rankd {
namespace {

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
        if (static_cast<unsigned char>(c) < 0x20) {
          fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned>(c));
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void AppendEntry(std::string& out, const RankEntry& e) {
  out += "{\"nickName\":";
  AppendJsonString(out, e.nickName);
  fmt::format_to(std::back_inserter(out), ",\"clearTime\":{},\"rank\":{}}}", e.clearTime, e.rank);
}

}  // namespace

RankService::RankService(RankStore& store, ServiceOptions options, WallClock clock)
    : store_(store),
      options_(options),
      clock_(clock ? std::move(clock) : WallClock(SystemMillis)),
      perPlayer_(options.perPlayer),
      perAddress_(options.perAddress) {
  InitCrypto();
}

std::string RankService::ErrorBody(Rejection r) {
  std::string out = "{\"result\":0,\"error\":";
  AppendJsonString(out, Info(r).reason);
  out += "}";
  return out;
}

std::string RankService::RankBody(const RankView& view) {
  std::string out;
  out.reserve(64 + 64 * view.topTen.size());
  out += "{\"result\":1,\"topTen\":[";
  for (std::size_t i = 0; i < view.topTen.size(); ++i) {
    if (i) out.push_back(',');
    AppendEntry(out, view.topTen[i]);
  }
  out += "],\"myRank\":";
  AppendEntry(out, view.mine);
  out += "}";
  return out;
}

Reply RankService::Refuse(Rejection r) {
  metrics_.Record(Command::Other, r, 0);
  return Reply{Info(r).status, ErrorBody(r), 0, r};
}

Reply RankService::Handle(std::string_view body, std::string_view address) {
  const double start = MonotonicSeconds();
  Command cmd = Command::Other;
  Reply reply = Process(body, address, cmd);
  metrics_.Record(cmd, reply.rejection, MonotonicSeconds() - start);
  return reply;
}

Reply RankService::Process(std::string_view body, std::string_view address, Command& cmd) {
  auto refuse = [](Rejection r, std::int64_t retry = 0) {
    return Reply{Info(r).status, ErrorBody(r), retry, r};
  };
  const double now = MonotonicSeconds();
  if (auto wait = perAddress_.Take(address, now)) return refuse(Rejection::RateLimited, wait);

  ParseResult parsed = ParseRequest(body, options_.limits);
  if (!parsed.request) return refuse(parsed.rejection);
  ParsedRequest& req = *parsed.request;

  if (req.cmd == "101") {
    cmd = Command::Rank;
    auto view = store_.Rank(req.userId);
    if (!view) return refuse(Rejection::StoreUnavailable);
    return Reply{200, RankBody(*view), 0};
  }

  cmd = Command::Submit;
  const std::int64_t nowMs = clock_();
  if (req.hasSig) {
    if (req.ts > nowMs + options_.maxClockSkewMs || req.ts < nowMs - options_.maxClockSkewMs) {
      return refuse(Rejection::StaleTs);
    }
    const std::string message =
        SigningString(req.cmd, req.userId, req.nickName, req.clearTimeText, req.tsText);
    if (!Verify(req.userId, message, req.sig)) return refuse(Rejection::BadSignature);
  }
  if (auto wait = perPlayer_.Take(req.userId, now)) return refuse(Rejection::RateLimited, wait);

  Submission s{req.userId, req.nickName, req.clearTime, req.hasSig ? req.ts : 0, nowMs};
  switch (store_.Submit(s)) {
    case SubmitOutcome::Improved:
    case SubmitOutcome::Unchanged: return Reply{200, "{\"result\":1}", 0};
    case SubmitOutcome::Replayed: return refuse(Rejection::ReplayedTs);
    case SubmitOutcome::Failed: break;
  }
  return refuse(Rejection::StoreUnavailable);
}

}  // namespace rankd
