#pragma once
// The steps that end a fetch, shared by the desktop and the browser transports (net/desktop,
// net/web): the size cap's error, the outcome handed to the completion, the request's finished
// flag and the count of fetches in flight. Each transport keeps only how the bytes travel.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/net/HttpClient.h"

namespace engine::net_detail {

// The error of a reply that grew over `cap` bytes.
std::string TooLargeMessage(std::size_t cap);
// True when `adding` more bytes to `have` would pass the cap.
inline bool OverCap(std::size_t have, std::size_t adding, std::size_t cap) { return adding > cap || have > cap - adding; }

struct Reply {
  // Ends `request`'s fetch with its outcome (an error, else the status and body): marks the
  // request finished, counts it out of `inFlight` and runs `completion` once (its own
  // exception is swallowed so the transport goes on with the other fetches). The caller then
  // tells the request's time-out watches.
  static void Finish(const std::shared_ptr<HttpRequest>& request, HttpClient::Completion& completion,
                     std::atomic<std::size_t>& inFlight, std::string error, long status, std::string body);
};

}  // namespace engine::net_detail
