/*
 * Runs one HTTP exchange as a frame task that shares a RequestState with the client's callbacks.
 * RespCallback fills the state and then raises its atomic flag; GetResponse polls that flag each
 * frame and reads the outcome only afterwards.
 */
#include "online/WebAsync.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace reef {

float WebAsync::TimeoutSeconds() {
  const float s = engine::Settings::Get().Value<float>("ranking.timeoutSeconds", static_cast<float>(TIMEOUT));
  // Zero or a negative setting falls back to TIMEOUT, so a request is not aborted at once.
  return s > 0 ? s : static_cast<float>(TIMEOUT);
}

engine::Task WebAsync::GetResponse(std::shared_ptr<WebAsync> self, std::shared_ptr<engine::HttpRequest> webRequest) {
  self->isResponseCompleted = false;
  auto state = std::make_shared<RequestState>();
  state->webRequest = webRequest;
  self->requestState = state;
  // The worker's steps hold the state themselves: it outlives this task if the task is stopped.
  const bool begun = self->client_.BeginGetResponse(
      webRequest, [state](engine::HttpAsyncResult& result) { RespCallback(result, *state); });
  if (begun) {
    const auto ms = std::chrono::milliseconds(static_cast<long long>(TimeoutSeconds() * 1000.0f));
    self->client_.RegisterTimeout(webRequest, ms, [state](bool timedOut) { ScanTimeoutCallback(*state, timedOut); });
  } else {
    state->errorMessage = "From callback, the request could not be started.";
    // The loop below has no exit but this flag, so a request that could not begin must raise it
    // here.
    state->completed.store(true, std::memory_order_release);
  }
  while (!state->completed.load(std::memory_order_acquire)) co_await engine::NextFrame{};
  if (!state->errorMessage.empty()) {
    engine::Log::Info("[WebAsync] Error message while getting response from request '{}': {}", webRequest->Url(),
                      state->errorMessage);
  }
  self->isResponseCompleted = true;
}

void WebAsync::RespCallback(engine::HttpAsyncResult& asyncResult, RequestState& state) {
  try {
    state.webResponse = asyncResult.EndGetResponse();
  } catch (const engine::HttpError& e) {
    state.errorMessage = std::string("From callback, ") + e.what();
    state.errorResponse = e.Response();
  }
  // Last: the main thread reads the fields above only after it has seen this.
  state.completed.store(true, std::memory_order_release);
}

void WebAsync::ScanTimeoutCallback(RequestState& state, bool timedOut) {
  // Leaves the completion flag alone: the outcome, aborted or not, is stored by RespCallback,
  // which stays the one callback that ends the wait.
  if (timedOut && state.webRequest) state.webRequest->Abort();
}

}  // namespace reef
