/*
 * Runs fetches on a worker thread, behind calls that queue work and wake it. A request queued by
 * BeginGetResponse is picked up by Drain, set up as a Transfer by Add and driven by curl in Run;
 * Finish works out the error text, and Complete frees the curl handles, runs the completion and
 * then tells the request's watches. Callbacks run with the mutex released, so they may call back
 * into the client. An abort is a flag on the request that Run looks at on each pass.
 */
#include "engine/net/HttpClient.h"
#include "engine/net/HttpReply.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

namespace net_detail {

using Clock = std::chrono::steady_clock;

// One fetch as curl sees it. curl keeps raw pointers to this object and its error buffer, so it is
// held by unique_ptr: the vector may grow or shift without moving it.
struct Transfer {
  std::shared_ptr<HttpRequest> request;
  HttpClient::Completion completion;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string reply;
  std::size_t cap = 0;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

// Holding the request keeps its address from being reused while the watch waits, which FireWatches
// relies on when it compares pointers.
struct PendingWatch {
  std::shared_ptr<HttpRequest> request;
  Clock::time_point deadline;
  HttpClient::TimeoutWatch watch;
};

// The state the worker and the callers share. Callers only touch the queues under the mutex and
// wake the worker; everything curl is the worker's.
struct ClientCore {
  explicit ClientCore(HttpClient::Options o) : options(o) { multi = curl_multi_init(); }
  ~ClientCore() {
    if (multi) curl_multi_cleanup(multi);
  }

  // curl_multi_wakeup may be called from any thread. A wake that comes while the worker is not
  // polling is kept and ends its next poll at once, so no queued work is slept through.
  void Wake() {
    if (multi) curl_multi_wakeup(multi);
  }
  void Run();

  // Worker side.
  void Drain();
  void Add(std::shared_ptr<HttpRequest> request, HttpClient::Completion completion);
  void Finish(Transfer& t, CURLcode code);
  void Complete(std::unique_ptr<Transfer> t, std::string error, long status);
  void FireWatches(const HttpRequest* request);
  bool FireExpired();
  long WaitMillis();

  HttpClient::Options options;
  CURLM* multi = nullptr;
  std::thread worker;

  std::mutex mutex;  // guards the three members below; never held while curl works
  std::vector<std::pair<std::shared_ptr<HttpRequest>, HttpClient::Completion>> queued;
  std::vector<PendingWatch> queuedWatches;
  bool stopping = false;

  std::atomic<std::size_t> inFlight{0};

  std::vector<std::unique_ptr<Transfer>> transfers;  // worker only
  std::vector<PendingWatch> watches;                 // worker only
};

namespace {

std::size_t WriteReply(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Checked before appending, so the buffer never grows past the cap. With a cap of 1000 and 900
  // bytes held, a block of 100 fits and one of 101 ends the transfer.
  if (OverCap(t->reply.size(), n, t->cap)) {
    t->tooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  t->reply.append(data, n);
  return n;
}

}  // namespace

// Failures here also go through Complete, so the completion still runs and the in-flight count
// still drops.
void ClientCore::Add(std::shared_ptr<HttpRequest> request, HttpClient::Completion completion) {
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->completion = std::move(completion);
  t->cap = options.maxReplyBytes;
  const HttpRequest& r = *t->request;
  CURL* e = curl_easy_init();
  if (!e) {
    Complete(std::move(t), "The request could not be created.", 0);
    return;
  }
  t->easy = e;
  curl_easy_setopt(e, CURLOPT_URL, r.Url().c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed; a 3xx reply reaches the caller as an ordinary response.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for its time-outs, which do not work well with several threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteReply);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  // Refuses a reply whose announced length is already too big; WriteReply catches those that
  // announce none.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  if (options.connectTimeoutMs > 0) curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  if (r.Method() == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    // Changes only the verb. The POST option below is still needed to make curl send the body.
    if (r.Method() != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.Method().c_str());
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.Body().size()));
    // curl does not copy this data. It stays valid because the transfer holds the request, whose
    // body must not change once begun.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.Body().data());
  }
  if (!r.ContentType().empty())
    t->headers = curl_slist_append(t->headers, ("Content-Type: " + r.ContentType()).c_str());
  t->headers = curl_slist_append(t->headers, "Expect:");  // no 100-continue round trip
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  if (curl_multi_add_handle(multi, e) != CURLM_OK) {
    Complete(std::move(t), "The request could not be started.", 0);
    return;
  }
  transfers.push_back(std::move(t));
}

// Takes the transfer already removed from the list. The easy handle goes before the header list,
// which curl uses without copying, and the request lives until this returns, so FireWatches can
// still match it.
void ClientCore::Complete(std::unique_ptr<Transfer> t, std::string error, long status) {
  if (t->easy) {
    curl_multi_remove_handle(multi, t->easy);
    curl_easy_cleanup(t->easy);
    t->easy = nullptr;
  }
  curl_slist_free_all(t->headers);
  t->headers = nullptr;
  Reply::Finish(t->request, t->completion, inFlight, std::move(error), status, std::move(t->reply));
  FireWatches(t->request.get());
}

void ClientCore::Finish(Transfer& t, CURLcode code) {
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  std::string error;
  if (code != CURLE_OK) {
    // The size cap comes first because curl would report it only as a write error. After that the
    // detailed text in the buffer is preferred to the generic one for the code.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      error = TooLargeMessage(t.cap);
    } else if (t.errorBuffer[0] != '\0') {
      error = t.errorBuffer;
    } else {
      error = curl_easy_strerror(code);
    }
  }
  auto it = std::find_if(transfers.begin(), transfers.end(), [&](const auto& p) { return p.get() == &t; });
  std::unique_ptr<Transfer> owned = std::move(*it);
  transfers.erase(it);
  Complete(std::move(owned), std::move(error), status);
}

// Matching watches leave the list before any of them is called, so each is told once.
void ClientCore::FireWatches(const HttpRequest* request) {
  std::vector<HttpClient::TimeoutWatch> due;
  for (auto it = watches.begin(); it != watches.end();) {
    if (it->request.get() == request) {
      due.push_back(std::move(it->watch));
      it = watches.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& w : due)
    if (w) w(false);
}

bool ClientCore::FireExpired() {
  const auto now = Clock::now();
  std::vector<HttpClient::TimeoutWatch> due;
  for (auto it = watches.begin(); it != watches.end();) {
    if (it->deadline <= now) {
      due.push_back(std::move(it->watch));
      it = watches.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& w : due)
    if (w) w(true);
  return !due.empty();
}

// How long the poll may sleep: the smallest of curl's own timer, one second and the nearest
// deadline. If curl has no timer (-1) and a watch has 250.3 ms left, the result is 251; an overdue
// watch gives 0. Rounding up avoids waking just short of the deadline and spinning on waits of 0.
long ClientCore::WaitMillis() {
  long ms = -1;
  curl_multi_timeout(multi, &ms);
  if (ms < 0 || ms > 1000) ms = 1000;
  const auto now = Clock::now();
  for (const auto& w : watches) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(w.deadline - now).count();
    ms = std::min<long>(ms, std::max<long>(0, static_cast<long>(left)));
  }
  return ms;
}

// Swaps both queues out under the lock and works on them after releasing it, since a callback that
// queues a request or watch takes the same mutex and would deadlock.
void ClientCore::Drain() {
  decltype(queued) starts;
  decltype(queuedWatches) newWatches;
  {
    std::lock_guard lock(mutex);
    starts.swap(queued);
    newWatches.swap(queuedWatches);
  }
  for (auto& [request, completion] : starts) Add(std::move(request), std::move(completion));
  for (auto& w : newWatches) {
    // Starts were handled above, so a request that failed to start is already finished here and
    // its watch is told at once.
    if (w.request->finished_ || !w.request->begun_.load(std::memory_order_acquire)) {
      if (w.watch) w.watch(false);
    } else {
      watches.push_back(std::move(w));
    }
  }
}

void ClientCore::Run() {
  for (;;) {
    Drain();
    bool stop;
    {
      std::lock_guard lock(mutex);
      stop = stopping;
    }
    if (stop) break;
    // Aborted requests end now, with their abort error.
    for (std::size_t i = 0; i < transfers.size();) {
      // Done before curl_multi_perform, so a request aborted before it was begun ends without
      // being sent. The index stays put after an erase because the next transfer has moved into
      // its place.
      if (transfers[i]->request->AbortRequested()) {
        std::unique_ptr<Transfer> t = std::move(transfers[i]);
        transfers.erase(transfers.begin() + static_cast<std::ptrdiff_t>(i));
        Complete(std::move(t), std::string(HttpClient::kAbortedMessage), 0);
      } else {
        ++i;
      }
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      // The result is passed by value, as msg is no longer valid once Complete removes the handle.
      if (t) Finish(*t, msg->data.result);
    }
    if (FireExpired()) continue;  // a watch may have aborted: handle it before sleeping
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(WaitMillis()), nullptr);
  }
  // Shutting down: everything still running ends aborted, then the watches are told.
  while (!transfers.empty()) {
    std::unique_ptr<Transfer> t = std::move(transfers.back());
    transfers.pop_back();
    Complete(std::move(t), std::string(HttpClient::kAbortedMessage), 0);
  }
  std::vector<PendingWatch> rest;
  rest.swap(watches);
  for (auto& w : rest)
    if (w.watch) w.watch(false);
}

}  // namespace net_detail

void HttpRequest::Abort() {
  // The flag is set before the wake, so the woken worker finds it. The weak pointer lets a request
  // outlive its client.
  abort_.store(true, std::memory_order_release);
  if (auto core = core_.lock()) core->Wake();
}

HttpClient::HttpClient(Options options) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  core_ = std::make_shared<net_detail::ClientCore>(options);
  // Without a multi handle there is no worker, and CreateRequest returns nullptr.
  if (!core_->multi) return;
  curl_multi_setopt(core_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, options.maxConnectionsPerHost);
  core_->worker = std::thread([core = core_.get()] { core->Run(); });
}

HttpClient::~HttpClient() { Shutdown(); }

std::shared_ptr<HttpRequest> HttpClient::CreateRequest(std::string_view url) {
  if (!core_ || !core_->multi) return nullptr;
  {
    std::lock_guard lock(core_->mutex);
    if (core_->stopping) return nullptr;
  }
  CURLU* u = curl_url();
  if (!u) return nullptr;
  const std::string text(url);
  bool ok = curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
  if (ok) {
    char* scheme = nullptr;
    char* host = nullptr;
    ok = curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
         curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host &&
         (std::string_view(scheme) == "http" || std::string_view(scheme) == "https");
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(u);
  if (!ok) return nullptr;
  // The constructor is private to its friends, so make_shared could not call it.
  return std::shared_ptr<HttpRequest>(new HttpRequest(text, core_));
}

bool HttpClient::BeginGetResponse(const std::shared_ptr<HttpRequest>& request, Completion completion) {
  if (!request || !core_ || request->core_.lock() != core_) return false;
  {
    std::lock_guard lock(core_->mutex);
    // Stopping is tested first, so a request refused for shutdown is not marked as begun.
    if (core_->stopping || request->begun_.exchange(true, std::memory_order_acq_rel)) return false;
    // Counted before the worker can take the request; otherwise a quick end could push the
    // unsigned count below zero.
    core_->inFlight.fetch_add(1, std::memory_order_relaxed);
    core_->queued.emplace_back(request, std::move(completion));
  }
  // From here the completion may run at any moment, even before this call returns.
  core_->Wake();
  return true;
}

void HttpClient::RegisterTimeout(const std::shared_ptr<HttpRequest>& request,
                                 std::chrono::milliseconds timeout, TimeoutWatch watch) {
  if (!request || !core_) return;
  {
    std::lock_guard lock(core_->mutex);
    if (!core_->stopping) {
      // The time runs from this call, not from when the worker picks the watch up.
      core_->queuedWatches.push_back({request, net_detail::Clock::now() + timeout, std::move(watch)});
      // A moved-from std::function is not sure to be empty, and the test below uses emptiness to
      // tell that the watch was queued.
      watch = nullptr;
    }
  }
  if (watch) {
    watch(false);  // shut down: every fetch has ended
    return;
  }
  core_->Wake();
}

void HttpClient::Shutdown() {
  if (!core_) return;
  {
    std::lock_guard lock(core_->mutex);
    core_->stopping = true;
  }
  core_->Wake();
  // A callback may call this on the worker, which cannot join itself; a later call from another
  // thread, such as the destructor's, does the join.
  if (core_->worker.joinable() && core_->worker.get_id() != std::this_thread::get_id()) core_->worker.join();
}

std::size_t HttpClient::InFlight() const {
  // Drops before the completion runs, so 0 does not mean that the last completion has returned.
  return core_ ? core_->inFlight.load(std::memory_order_relaxed) : 0;
}

}  // namespace engine
