#pragma once
// RequestState: the state of one ranking-server exchange. The HTTP client's completion step (on
// its worker) writes the response or the error and then raises `completed`; the main thread reads
// the rest only after it has seen `completed`. Owned jointly by WebAsync and the worker.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/HttpClient.h"

namespace reef {

struct RequestState {
  std::shared_ptr<engine::HttpRequest> webRequest;
  std::optional<engine::HttpResponse> webResponse;  // empty until received
  std::string errorMessage;                         // empty, or why the exchange ended
  engine::HttpResponse errorResponse;               // the server's answer to an error status (0: none)
  std::atomic<bool> completed{false};               // written last (release), read first (acquire)
};

}  // namespace reef
