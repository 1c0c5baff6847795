/*
 * Ends a fetch in two halves: Finish packs the outcome and runs the completion, which gets the
 * response or the exception through EndGetResponse.
 */
#include "engine/net/HttpReply.h"

#include <fmt/format.h>

namespace engine {

namespace net_detail {

std::string TooLargeMessage(std::size_t cap) { return fmt::format("The reply is larger than {} bytes.", cap); }

void Reply::Finish(const std::shared_ptr<HttpRequest>& request, HttpClient::Completion& completion,
                   std::atomic<std::size_t>& inFlight, std::string error, long status, std::string body) {
  HttpAsyncResult result;
  result.request_ = request;
  result.response_.status = status;
  result.response_.body = std::move(body);
  result.error_ = std::move(error);
  request->finished_ = true;
  // Counted out before the completion runs, so InFlight called from there no longer includes this
  // fetch.
  inFlight.fetch_sub(1, std::memory_order_relaxed);
  HttpClient::Completion run = std::move(completion);  // once
  try {
    if (run) run(result);
  } catch (...) {
    // The completion's own failure; the transport goes on with the other fetches.
  }
}

}  // namespace net_detail

HttpResponse HttpAsyncResult::EndGetResponse() {
  // A transport error wins over the status and carries no response.
  if (!error_.empty()) throw HttpError(error_);
  if (response_.status >= 400)
    throw HttpError(fmt::format("The remote server returned an error: ({}).", response_.status), response_);
  // The body is moved out, so a second call cannot rely on it.
  return std::move(response_);
}

}  // namespace engine
