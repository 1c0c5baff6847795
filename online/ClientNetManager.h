#pragma once
// ClientNetManager: the ranking client (one scene component, ClientNetManager::I()). Builds the
// two requests of the ranking server (submit a best time, fetch the ranking), signs them with
// the player's game-service identity, sends them on its own HTTP client with the busy panel
// shown, and hands the reply text to the caller. It also keeps one pending best time (the
// highest not yet accepted by the server) and sends it again at the next Prepare and after a
// sign-in. With a source of the best run's replay, the replay of a best the server accepted is
// uploaded next ("102"), kept pending the same way until the server answers it, so that a
// server that verifies runs can rank it. The profile calls Score, the ranking panel Rank.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/net/HttpClient.h"
#include "framework/gmSingleton.h"

namespace reef {

class WebAsync;

class ClientNetManager : public gmSingleton<ClientNetManager> {
  ENGINE_COMPONENT(ClientNetManager)
 public:
  using Callback = std::function<void(const std::string& reply)>;
  // A server that answered with an error status: the status and the answer's text.
  using Refused = std::function<void(long status, const std::string& reply)>;
  using OrderedMap = std::vector<std::pair<std::string, std::string>>;

  // The server script's absolute URL (setting "ranking.serverUrl").
  static constexpr const char* kServerUrlSetting = "ranking.serverUrl";
  static constexpr const char* kDefaultServerUrl = "http://127.0.0.1:8642/reefDash/reefDash.php";
  // The fixed identity used inside the editor (settings; sent unsigned, for a development
  // server started with --allow-unsigned).
  static constexpr const char* kEditorUserIdSetting = "ranking.editor.userId";
  static constexpr const char* kEditorNickNameSetting = "ranking.editor.nickName";
  // Preference key of the pending best time (0: none).
  static constexpr const char* kPendingBestKey = "Ranking.PendingBest";
  // Preference key of the best time whose replay waits for its upload (0: none), of the times
  // its upload was tried without a final answer, and of the highest best time whose upload the
  // server answered (taken or refused: it is not sent again).
  static constexpr const char* kPendingReplayKey = "Ranking.PendingReplay";
  static constexpr const char* kReplayTriesKey = "Ranking.PendingReplayTries";
  static constexpr const char* kReplayAnsweredKey = "Ranking.ReplayAnswered";
  // Uploads of one replay that may end without a final answer (no answer, a busy or failing
  // server) before it is given up.
  static constexpr int kReplayTries = 5;
  static std::string SERVER_URL();

  ClientNetManager() = default;
  ClientNetManager(const ClientNetManager& o) : gmSingleton<ClientNetManager>(o) {}
  ~ClientNetManager() override;

  void Init() override;
  void OnDestroy() override;
  // Aborts what is in flight and stops the HTTP client's worker.
  void OnApplicationQuit() override;

  // Submits a best time (whole seconds); `func` gets the raw reply. Nothing is sent (and `func`
  // never called) when the player is not signed in, outside the editor. The time is kept as the
  // pending best until the server answers {"result":1}.
  void Score(int clearTime, Callback func);
  // Requests the ranking; `func` gets the raw reply. Nothing is sent when not signed in.
  void Rank(Callback func);
  // Every outcome of an exchange: (200, reply), (error status, the server's answer), or (0, "")
  // when no answer came (time-out, no connection).
  using Answer = std::function<void(long status, const std::string& reply)>;
  // Asks a server that verifies runs for the verified run of a ranked player ("103", unsigned);
  // `done` runs once with the outcome.
  void Watch(const std::string& userId, Answer done);
  // Whether a request would be sent now (signed in, or the editor's identity).
  bool CanRequest() const {
    Identity id;
    return ResolveIdentity(id);
  }

  // One-line JSON object of string keys and string values, in the map's order, no spaces.
  static std::string Dictionary2Json(const OrderedMap& dic);

  // One exchange: busy panel shown, body `req` sent, reply handed to `func`, panel hidden. An
  // answer with an error status goes to `refused` when given (`func` is not called).
  engine::Task CoWebRequest(std::string req, Callback func, Refused refused = {});
  // CoWebRequest that hands every outcome to `done`, exactly once.
  engine::Task CoAnsweredRequest(std::string req, Answer done);
  // Creates the request, writes the body and starts the wait; false when no request can be made.
  bool RequestStream(const std::string& req, std::shared_ptr<WebAsync> webAsync);

  // The pending best time (0: none) and keeping one (the higher of it and the one kept stays).
  int PendingBest() const;
  void KeepPendingBest(int clearTime);
  // Sends the pending best when there is one, the player is signed in and no submission of at
  // least that time is in flight. Called at the end of the frame that enters Prepare and after
  // a sign-in succeeds; never retried within a frame.
  void SendPendingBest();

  // The kept replay of the best run: the file and what its header says.
  struct BestReplay {
    std::string bytes;
    std::string contentHash;  // 64 hex digits
    int seconds = 0;
    int points = 0;
  };
  using BestReplaySource = std::function<std::optional<BestReplay>()>;
  // Who keeps the best run's replay hands it over here; without a source nothing is uploaded.
  void SetBestReplaySource(BestReplaySource source) { bestReplay_ = std::move(source); }
  // The best time whose replay waits for its upload (0: none).
  int PendingReplay() const;
  // Uploads the kept best replay when it is the replay of `clearTime`; the pending replay is
  // cleared once the server has answered it (taken, or refused for good), and after
  // kReplayTries uploads without such an answer. An answered replay is never sent again.
  void UploadReplay(int clearTime);

  // The HTTP client of the ranking requests (made on first use).
  engine::HttpClient& Client();
  // Raised after each exchange has ended (reply, error or time-out), before the busy panel's
  // Hide is queued; tests and tools watch it.
  engine::Event<> ExchangeEnded;

 private:
  struct Identity {
    std::string userId;
    std::string nickName;
    bool sign = false;
  };
  // The identity to send, or nothing when requests may not be sent now.
  bool ResolveIdentity(Identity& out) const;
  std::string SignedBody(OrderedMap map, const Identity& id) const;
  void OnScoreReply(int clearTime, const std::string& reply);
  // The upload's outcome: the server's status (200, or an error status; 0 without an answer)
  // and its reply.
  void OnReplayReply(int clearTime, long status, const std::string& reply);
  void SetPendingReplay(int clearTime);
  void SchedulePendingAtEndOfFrame();
  void QueueBusyPanel(bool show);

  std::unique_ptr<engine::HttpClient> client_;
  int inFlightBest_ = 0;  // highest submission in flight
  int submissionsInFlight_ = 0;
  bool replayInFlight_ = false;
  BestReplaySource bestReplay_;
  engine::EventToken prepareToken_{};
  bool subscribed_ = false;
};

}  // namespace reef
