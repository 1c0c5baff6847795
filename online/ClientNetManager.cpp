/*
 * Posts best times, ranking queries and replay uploads to the ranking server as JSON, and keeps
 * what the server has not yet settled in SecurePrefs so that it outlives the process. Score notes
 * the pending time, signs the body and starts a task; CoWebRequest polls the exchange once per
 * frame and hands the reply to OnScoreReply, which clears the pending time and starts the replay
 * upload. OnReplayReply then settles that upload or leaves it for another try. Init must have run
 * for the Prepare event to trigger the resending of pending items.
 */
#include "online/ClientNetManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/services/BuildFlags.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"
#include "online/GPGHelper.h"
#include "online/WebAsync.h"
#include "framework/UICommand.h"
#include "ranking/RequestSigning.h"

namespace reef {
namespace {

// The result carries its own surrounding quotes, so Dictionary2Json adds only colons, commas and
// braces.
std::string JsonString(const std::string& s) {
  // Escapes as JSON requires; bytes that are not UTF-8 become U+FFFD rather than break the body.
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Milliseconds since the epoch, strictly increasing within this process (the server refuses a
// signed request whose ts is not above the last one it accepted).
std::int64_t NextTimestamp() {
  static std::int64_t last = 0;
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // Two calls in millisecond 1000 give 1000 and 1001; if the clock then steps back to 990, the
  // next call still gives 1002.
  last = std::max<std::int64_t>(now, last + 1);
  return last;
}

// Counts a score submission in flight for as long as its task lives (also when it is stopped).
struct SubmissionGuard {
  int& count;
  int& best;
  // The best in flight is the highest time of the overlapping submissions: with 60 and 80 running
  // it is 80, and it stays 80 until both have ended, whichever ends first.
  SubmissionGuard(int& c, int& b, int clearTime) : count(c), best(b) {
    ++count;
    best = std::max(best, clearTime);
  }
  ~SubmissionGuard() {
    if (--count == 0) best = 0;
  }
  // A copy would lower the count a second time when it is destroyed.
  SubmissionGuard(const SubmissionGuard&) = delete;
  SubmissionGuard& operator=(const SubmissionGuard&) = delete;
};

}  // namespace

std::string ClientNetManager::SERVER_URL() {
  return engine::Settings::Get().String(kServerUrlSetting, kDefaultServerUrl);
}

ClientNetManager::~ClientNetManager() {
  // The handler captures this, so it must not outlive the object. OnDestroy clears the flag after
  // unsubscribing, which keeps this from releasing the same token twice.
  if (subscribed_) GameSystem::OnPrepareState.Unsubscribe(prepareToken_);
}

void ClientNetManager::Init() {
  // A second Init must not subscribe again: the first token would be overwritten and its handler
  // could no longer be removed.
  if (!subscribed_) {
    prepareToken_ = GameSystem::OnPrepareState.Subscribe([this] { SchedulePendingAtEndOfFrame(); });
    subscribed_ = true;
  }
}

void ClientNetManager::OnDestroy() {
  if (subscribed_) GameSystem::OnPrepareState.Unsubscribe(prepareToken_);
  subscribed_ = false;
  if (client_) client_->Shutdown();
  gmSingleton<ClientNetManager>::OnDestroy();
}

void ClientNetManager::OnApplicationQuit() {
  if (client_) client_->Shutdown();
  gmSingleton<ClientNetManager>::OnApplicationQuit();
}

// The client is made at the first request, which is why the shutdown paths check for null.
engine::HttpClient& ClientNetManager::Client() {
  if (!client_) client_ = std::make_unique<engine::HttpClient>();
  return *client_;
}

// Keys are written in the order of the map and every value as a JSON string, numbers included: CMD
// 100 with clearTime 75 becomes {"CMD":"100","clearTime":"75"}.
std::string ClientNetManager::Dictionary2Json(const OrderedMap& dic) {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : dic) {
    if (!first) out += ',';
    first = false;
    out += JsonString(key);
    out += ':';
    out += JsonString(value);
  }
  out += '}';
  return out;
}

// False means nobody is signed in and leaves the output untouched; callers then send nothing. In
// the editor the identity comes from the settings and is marked unsigned, so its requests carry no
// ts or sig.
bool ClientNetManager::ResolveIdentity(Identity& out) const {
  if (engine::BuildFlags::Editor()) {
    const engine::Settings& s = engine::Settings::Get();
    out.userId = s.String(kEditorUserIdSetting, "EditorTestUser");
    out.nickName = s.String(kEditorNickNameSetting, "Editor");
    out.sign = false;
    return true;
  }
  const GPGHelper* gpg = GPGHelper::Instance;
  if (!gpg || !gpg->Authenticated()) return false;
  out.userId = gpg->PlayerId();
  out.nickName = gpg->DisplayName();
  out.sign = true;
  return true;
}

// An empty result means that signing failed and the request must not be sent. The signed message
// is built from the map's own values plus ts, so any change to those fields has to happen before
// this call.
std::string ClientNetManager::SignedBody(OrderedMap map, const Identity& id) const {
  if (id.sign && GPGHelper::Instance) {
    auto value = [&](std::string_view key) -> std::string {
      for (const auto& [k, v] : map)
        if (k == key) return v;
      // A field the command does not carry is signed as empty text, as nickName and clearTime are
      // for Rank.
      return {};
    };
    const std::string ts = std::to_string(NextTimestamp());
    const std::string message =
        rankd::SigningString(value("CMD"), value("userId"), value("nickName"), value("clearTime"), ts);
    const std::string sig = GPGHelper::Instance->Sign(message);
    if (sig.empty()) return {};
    map.emplace_back("ts", ts);
    map.emplace_back("sig", rankd::Base64UrlEncode(sig));
  }
  return Dictionary2Json(map);
}

void ClientNetManager::Score(int clearTime, Callback func) {
  // Stored before the identity check, so a time made while signed out, or one whose signing fails,
  // is still there for a later Prepare.
  KeepPendingBest(clearTime);
  // A best sent again (the ranking did not list it yet) brings no second upload of its replay.
  if (bestReplay_ && clearTime > PendingReplay() &&
      clearTime > engine::SecurePrefs::Default().GetInt(kReplayAnsweredKey, 0))
    SetPendingReplay(clearTime);
  Identity id;
  if (!ResolveIdentity(id)) return;
  OrderedMap map{{"CMD", "100"}};
  map.emplace_back("userId", id.userId);
  map.emplace_back("nickName", id.nickName);
  map.emplace_back("clearTime", std::to_string(clearTime));
  std::string body = SignedBody(std::move(map), id);
  if (body.empty()) return;
  struct Submission {
    // The arguments are taken by value because the task goes on after Score has returned. The
    // guard sits in the task's own frame, so the submission counts as in flight until that frame
    // is destroyed.
    static engine::Task Run(ClientNetManager* self, std::string req, int time, Callback done) {
      SubmissionGuard guard(self->submissionsInFlight_, self->inFlightBest_, time);
      co_await self->CoWebRequest(std::move(req), [self, time, done](const std::string& reply) {
        // The pending state is updated before the caller's callback runs, so the callback already
        // sees the settled values. On a refusal or a timeout neither runs, and the time stays
        // pending.
        self->OnScoreReply(time, reply);
        if (done) done(reply);
      });
    }
  };
  StartTask(Submission::Run(this, std::move(body), clearTime, std::move(func)), "ClientNetManager.Score");
}

// Nothing is stored for a ranking query: without an identity or a signature it is dropped and the
// callback is not called.
void ClientNetManager::Rank(Callback func) {
  Identity id;
  if (!ResolveIdentity(id)) return;
  OrderedMap map{{"CMD", "101"}};
  map.emplace_back("userId", id.userId);
  std::string body = SignedBody(std::move(map), id);
  if (body.empty()) return;
  StartTask(CoWebRequest(std::move(body), std::move(func)), "ClientNetManager.Rank");
}

void ClientNetManager::Watch(const std::string& userId, Answer done) {
  // Public: the run of a ranked player is anyone's to watch, signed in or not.
  std::string body = Dictionary2Json({{"CMD", "103"}, {"userId", userId}});
  StartTask(CoAnsweredRequest(std::move(body), std::move(done)), "ClientNetManager.Watch");
}

// Turns the outcomes of CoWebRequest into a single call of done, with status 0 when no HTTP answer
// came (no request made, network error, timeout). The lambdas may capture by reference because
// this frame stays suspended, with its locals alive, until the inner task ends.
engine::Task ClientNetManager::CoAnsweredRequest(std::string req, Answer done) {
  bool answered = false;
  co_await CoWebRequest(
      std::move(req),
      [&](const std::string& reply) {
        // Set before the call, so a handler that throws is not called again with status 0.
        answered = true;
        done(200, reply);
      },
      [&](long status, const std::string& reply) {
        answered = true;
        done(status, reply);
      });
  if (!answered) done(0, {});
}

// A reply that is not JSON, or whose result is not the number 1, counts as not accepted and leaves
// the pending time stored. If 80 is accepted while 90 is pending, 90 stays.
void ClientNetManager::OnScoreReply(int clearTime, const std::string& reply) {
  bool accepted = false;
  try {
    const auto j = nlohmann::json::parse(reply);
    accepted = j.is_object() && j.contains("result") && j["result"].is_number() && j["result"] == 1;
  } catch (const nlohmann::json::exception&) {
  }
  // Accepted: the pending best is sent. A higher one kept meanwhile stays pending.
  if (accepted && PendingBest() <= clearTime) engine::SecurePrefs::Default().DeleteKey(kPendingBestKey);
  // The replay follows only once its time is accepted, and only on an exact match, since a newer
  // best may have taken over the pending replay meanwhile.
  if (accepted && PendingReplay() == clearTime) UploadReplay(clearTime);
}

int ClientNetManager::PendingReplay() const { return engine::SecurePrefs::Default().GetInt(kPendingReplayKey, 0); }

void ClientNetManager::UploadReplay(int clearTime) {
  // One upload runs at a time. Returning here leaves the pending key in place, so a later Prepare
  // can start the upload.
  if (!bestReplay_ || replayInFlight_) return;
  Identity id;
  if (!ResolveIdentity(id) || !id.sign || !GPGHelper::Instance) return;
  std::optional<BestReplay> replay = bestReplay_();
  if (!replay || replay->seconds != clearTime) {
    // The kept replay is of another run (a newer best, or none): nothing to upload for this one.
    engine::Log::Info("ClientNetManager: no kept replay of the best time {}", clearTime);
    if (PendingReplay() == clearTime) engine::SecurePrefs::Default().DeleteKey(kPendingReplayKey);
    return;
  }
  const std::string ts = std::to_string(NextTimestamp());
  const std::string time = std::to_string(replay->seconds);
  const std::string points = std::to_string(replay->points);
  const std::string encoded = rankd::Base64UrlEncode(replay->bytes);
  // The signature covers the encoded text, not the raw bytes, so the very same string has to go
  // into the body.
  const std::string sig = GPGHelper::Instance->Sign(
      rankd::ReplaySigningString(id.userId, replay->contentHash, time, points, encoded, ts));
  if (sig.empty()) return;
  std::string body = Dictionary2Json({{"CMD", "102"},
                                      {"userId", id.userId},
                                      {"contentHash", replay->contentHash},
                                      {"clearTime", time},
                                      {"points", points},
                                      {"replay", encoded},
                                      {"ts", ts},
                                      {"sig", rankd::Base64UrlEncode(sig)}});
  engine::Log::Info("ClientNetManager: uploading the replay of {} s ({} bytes)", clearTime, replay->bytes.size());
  struct Upload {
    static engine::Task Run(ClientNetManager* self, std::string req, int time) {
      self->replayInFlight_ = true;
      // The destructor lowers the flag however the task ends, also when it is stopped midway; a
      // flag left up would block later uploads.
      struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
      } clear{self->replayInFlight_};
      co_await self->CoAnsweredRequest(
          std::move(req), [self, time](long status, const std::string& reply) { self->OnReplayReply(time, status, reply); });
    }
  };
  StartTask(Upload::Run(this, std::move(body), clearTime), "ClientNetManager.UploadReplay");
}

void ClientNetManager::OnReplayReply(int clearTime, long status, const std::string& reply) {
  bool taken = false;
  std::string error;
  // Parsed without exceptions: an empty or broken reply yields a value that is not an object, so
  // the replay counts as not taken and the status decides what follows.
  const auto j = nlohmann::json::parse(reply, nullptr, false);
  if (j.is_object()) {
    taken = status == 200 && j.contains("result") && j["result"] == 1;
    if (j.contains("error") && j["error"].is_string()) error = j["error"].get<std::string>();
  }
  // Taken, or refused in a way that sending it again cannot change: settled. No answer, a busy,
  // rate-limited or failing server: sent again at a later Prepare, a few times at most.
  const bool later = !taken && (status == 0 || status == 200 || status == 429 || status >= 500 ||
                                error == "another replay of this player is being verified");
  if (!taken && !later) engine::Log::Warning("ClientNetManager: the replay of {} s was refused: {}", clearTime,
                                             error.empty() ? reply : error);
  engine::SecurePrefs& prefs = engine::SecurePrefs::Default();
  if (later) {
    // The count includes the try that just failed. With a limit of 3, the first two failures are
    // stored and return here, and the third falls through to be settled as given up.
    const int tries = prefs.GetInt(kReplayTriesKey, 0) + 1;
    if (tries < kReplayTries) {
      prefs.SetInt(kReplayTriesKey, tries);
      engine::Log::Info("ClientNetManager: the replay of {} s goes again later ({} of {} tries)", clearTime, tries,
                        kReplayTries);
      return;
    }
    engine::Log::Warning("ClientNetManager: the replay of {} s is given up after {} tries", clearTime, tries);
  }
  // Taken, refused and given-up replays all end here. The mark only rises, and Score compares
  // against it: once 90 is settled, sending 90 again queues no replay, while 91 does.
  if (clearTime > prefs.GetInt(kReplayAnsweredKey, 0)) prefs.SetInt(kReplayAnsweredKey, clearTime);
  if (PendingReplay() == clearTime) {
    prefs.DeleteKey(kPendingReplayKey);
    prefs.DeleteKey(kReplayTriesKey);
  }
}

// A newly pending replay starts with a fresh count of tries.
void ClientNetManager::SetPendingReplay(int clearTime) {
  engine::SecurePrefs& prefs = engine::SecurePrefs::Default();
  prefs.SetInt(kPendingReplayKey, clearTime);
  prefs.DeleteKey(kReplayTriesKey);
}

int ClientNetManager::PendingBest() const { return engine::SecurePrefs::Default().GetInt(kPendingBestKey, 0); }

// The stored time only rises: with 80 pending, 70 changes nothing. No stored value reads as 0,
// which SendPendingBest takes as nothing to send.
void ClientNetManager::KeepPendingBest(int clearTime) {
  if (clearTime > PendingBest()) engine::SecurePrefs::Default().SetInt(kPendingBestKey, clearTime);
}

void ClientNetManager::SendPendingBest() {
  const int pending = PendingBest();
  // The best was taken but its replay not yet: only the replay goes again.
  if (pending <= 0 && PendingReplay() > 0) return UploadReplay(PendingReplay());
  // A submission already under way with this time or a higher one makes another needless. With 80
  // in flight and 90 pending, 90 is still sent.
  if (pending <= 0 || (submissionsInFlight_ > 0 && inFlightBest_ >= pending)) return;
  engine::Log::Info("ClientNetManager: sending the pending best time {}", pending);
  Score(pending, {});
}

void ClientNetManager::SchedulePendingAtEndOfFrame() {
  // An inactive object schedules nothing; the pending values stay stored for the next Prepare.
  if (!GetGameObject().ActiveInHierarchy()) return;
  struct Later {
    // After the frame's own submission (the profile's new best at Prepare) has been started.
    static engine::Task Run(ClientNetManager* self) {
      co_await engine::EndOfFrame{};
      self->SendPendingBest();
    }
  };
  StartTask(Later::Run(this), "ClientNetManager.SendPendingBest");
}

// Calls func for a reply without an error, refused for an error that carries an HTTP status, and
// neither on a timeout or when no status came. Each way out of the body raises ExchangeEnded and
// then hides the busy panel, so an added early exit must do both too.
engine::Task ClientNetManager::CoWebRequest(std::string req, Callback func, Refused refused) {
  QueueBusyPanel(true);
  // A replay upload is tens of kilobytes: its head says what it is.
  constexpr std::size_t kLoggedBytes = 400;
  if (req.size() > kLoggedBytes) {
    engine::Log::Info("Req {}... ({} bytes)", req.substr(0, kLoggedBytes), req.size());
  } else {
    engine::Log::Info("Req {}", req);
  }
  // Shared with the GetResponse task, so the state stays alive for whichever of the two ends last.
  auto webAsync = std::make_shared<WebAsync>(Client());
  if (!RequestStream(req, webAsync)) {
    engine::Log::Warning("ClientNetManager: no request can be made for '{}'", SERVER_URL());
    ExchangeEnded.Raise();
    QueueBusyPanel(false);
    co_return;
  }
  float timeout = 0;
  for (;;) {
    co_await engine::EndOfFrame{};
    // Completion is checked before the time limit, so a reply that arrives in the frame where the
    // limit would pass is still delivered.
    if (webAsync->isResponseCompleted) {
      RequestState& state = *webAsync->requestState;
      if (state.errorMessage.empty()) {
        const std::string text = state.webResponse ? std::move(state.webResponse->body) : std::string();
        state.webResponse.reset();
        engine::Log::Info("{}", text);
        if (func) {
          // An exception leaving the handler would skip the end of this task, and the busy panel
          // would stay up.
          try {
            func(text);
          } catch (const std::exception& e) {
            engine::Log::Error("ClientNetManager: the reply handler failed: {}", e.what());
          }
        }
      } else {
        engine::Log::Warning("{}", state.errorMessage);
        if (refused && state.errorResponse.status != 0) {
          try {
            refused(state.errorResponse.status, state.errorResponse.body);
          } catch (const std::exception& e) {
            engine::Log::Error("ClientNetManager: the refusal handler failed: {}", e.what());
          }
        }
      }
      break;
    }
    // The limit is counted in frame time from the engine's clock, added once per pass.
    timeout += engine::Time::DeltaTime();
    if (timeout > WebAsync::TimeoutSeconds()) {
      engine::Log::Info("WWW TimeOut Error!");
      if (webAsync->requestState && webAsync->requestState->webRequest) webAsync->requestState->webRequest->Abort();
      break;
    }
  }
  ExchangeEnded.Raise();
  QueueBusyPanel(false);
}

// False means that no request could be made from the server URL, and no task was started.
// Otherwise the outcome is reported through webAsync, which CoWebRequest polls.
bool ClientNetManager::RequestStream(const std::string& req, std::shared_ptr<WebAsync> webAsync) {
  std::shared_ptr<engine::HttpRequest> request = Client().CreateRequest(SERVER_URL());
  if (!request) return false;
  request->SetMethod("POST");
  request->SetContentType("application/json; charset=utf-8");
  request->SetBody(req);  // UTF-8, no byte-order mark
  StartTask(WebAsync::GetResponse(std::move(webAsync), std::move(request)), "WebAsync.GetResponse");
  return true;
}

void ClientNetManager::QueueBusyPanel(bool show) {
  if (!FrameWork::gPanels) return;  // no interface (tools, some tests): nothing to cover
  FrameWork::gPanels->Command(UICommand("_Loading", show ? eUICmd::Show : eUICmd::Hide, 0.2f, 0));
}

ENGINE_REGISTER_COMPONENT(ClientNetManager, t) {}

}  // namespace reef
