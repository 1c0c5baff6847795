#pragma once
// WebAsync: waits for the response of one exchange without blocking the frame. The fetch runs on
// the HTTP client's worker, with a one-shot watch that aborts it after the time-out; each frame
// the waiting task looks whether the completion step has stored the outcome. ClientNetManager
// makes one per exchange.
#include <memory>

#include "engine/net/HttpClient.h"
#include "engine/task/Task.h"
#include "online/RequestState.h"

namespace reef {

class WebAsync {
 public:
  // Seconds after which an unanswered request is aborted (the setting "ranking.timeoutSeconds"
  // may shorten it, for tests).
  static constexpr int TIMEOUT = 10;
  static float TimeoutSeconds();

  explicit WebAsync(engine::HttpClient& client) : client_(client) {}

  bool isResponseCompleted = false;
  std::shared_ptr<RequestState> requestState;

  // The waiting task: begins the fetch with RespCallback as its completion step, registers the
  // time-out watch, then checks once per frame until the outcome is stored. Takes its WebAsync
  // by owner so that the wait outlives whoever gave up on it.
  static engine::Task GetResponse(std::shared_ptr<WebAsync> self, std::shared_ptr<engine::HttpRequest> webRequest);

  // Completion step (HTTP client worker): stores the response, or "From callback, " and the
  // error, then raises the completion flag.
  static void RespCallback(engine::HttpAsyncResult& asyncResult, RequestState& state);
  // Time-out watch step (HTTP client worker): aborts the request when the watch timed out.
  static void ScanTimeoutCallback(RequestState& state, bool timedOut);

 private:
  engine::HttpClient& client_;
};

}  // namespace reef
