#pragma once
// HttpClient: asynchronous HTTP over libcurl. One worker thread drives a curl multi handle (so
// connections to a host are reused); the main thread only queues requests, aborts and watches,
// and never waits on the network. Completions and time-out watches run on the worker. The
// ranking client owns one; tests and benchmarks make their own. The browser build keeps this
// contract over the page's fetch, without a worker: completions and watches run on the page's
// event loop between frames (net/web/).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

struct HttpResponse {
  long status = 0;
  std::string body;
};

// Why a fetch ended without a usable response: an HTTP error status, a connection that could
// not be made or broke, an abort, a reply over the size cap. For an error status it holds the
// server's answer (status 0 when the server did not answer).
class HttpError : public std::runtime_error {
 public:
  explicit HttpError(const std::string& what, HttpResponse response = {})
      : std::runtime_error(what), response_(std::move(response)) {}
  const HttpResponse& Response() const { return response_; }

 private:
  HttpResponse response_;
};

namespace net_detail {
struct ClientCore;
struct Reply;
}

// One request: URL, method, content type and body. Made by HttpClient::CreateRequest, filled on
// the main thread, then handed to BeginGetResponse (after which it is not changed).
class HttpRequest {
 public:
  const std::string& Url() const { return url_; }
  const std::string& Method() const { return method_; }
  void SetMethod(std::string method) { method_ = std::move(method); }
  const std::string& ContentType() const { return contentType_; }
  void SetContentType(std::string type) { contentType_ = std::move(type); }
  const std::string& Body() const { return body_; }
  // Writes the body (replacing what was written before).
  void SetBody(std::string body) { body_ = std::move(body); }

  // Ends the fetch with an HttpError ("The request was aborted."). Any thread; never waits.
  // Aborting a request that has ended does nothing; one aborted before it is begun ends aborted
  // as soon as it is begun.
  void Abort();
  bool AbortRequested() const { return abort_.load(std::memory_order_acquire); }

  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

 private:
  friend class HttpClient;
  friend struct net_detail::ClientCore;
  friend struct net_detail::Reply;
  HttpRequest(std::string url, std::weak_ptr<net_detail::ClientCore> core)
      : url_(std::move(url)), core_(std::move(core)) {}
  std::string url_;
  std::string method_ = "GET";
  std::string contentType_;
  std::string body_;
  std::weak_ptr<net_detail::ClientCore> core_;
  std::atomic<bool> abort_{false};
  std::atomic<bool> begun_{false};
  bool finished_ = false;  // worker only
};

// The outcome of one fetch as the completion step sees it (on the worker thread).
class HttpAsyncResult {
 public:
  HttpRequest& Request() const { return *request_; }
  // Finishes the fetch: the response (status 2xx/3xx), or HttpError for an error status, a
  // connection that could not be made or broke, an abort or a reply over the cap.
  HttpResponse EndGetResponse();

 private:
  friend struct net_detail::Reply;
  std::shared_ptr<HttpRequest> request_;
  HttpResponse response_;
  std::string error_;
};

class HttpClient {
 public:
  struct Options {
    std::size_t maxReplyBytes = 1 << 20;  // a longer reply ends the fetch with an error
    long connectTimeoutMs = 0;            // 0: libcurl's default; the caller's watch aborts anyway
    long maxConnectionsPerHost = 8;
  };
  using Completion = std::function<void(HttpAsyncResult& result)>;
  using TimeoutWatch = std::function<void(bool timedOut)>;

  HttpClient() : HttpClient(Options{}) {}
  explicit HttpClient(Options options);
  // Shutdown().
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // A request for an absolute http or https URL with a host; nullptr for anything else or
  // when the client has been shut down.
  std::shared_ptr<HttpRequest> CreateRequest(std::string_view url);
  // Queues the fetch. `completion` runs once, on the worker, when it has ended (response or
  // error). False (and no completion) when the request was begun before, comes from another
  // client, or the client has been shut down.
  bool BeginGetResponse(const std::shared_ptr<HttpRequest>& request, Completion completion);
  // One-shot watch on a begun fetch: watch(true) on the worker when `timeout` of real time has
  // passed while it is still running; watch(false) when it ended first (at once if it already
  // had). The watch never aborts by itself.
  void RegisterTimeout(const std::shared_ptr<HttpRequest>& request, std::chrono::milliseconds timeout,
                       TimeoutWatch watch);

  // Aborts every fetch in flight (their completions run with the abort error, then pending
  // watches with false), stops the worker and joins it. Later requests are refused. Idempotent.
  void Shutdown();
  // Fetches begun and not yet completed.
  std::size_t InFlight() const;

  static constexpr std::string_view kAbortedMessage = "The request was aborted.";

 private:
  std::shared_ptr<net_detail::ClientCore> core_;
};

}  // namespace engine
