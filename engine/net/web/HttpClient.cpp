// The browser's HTTP client: each exchange is the page's own fetch (Emscripten's fetch API), with
// the desktop client's contract: asynchronous completion, the size cap, aborts and time-out
// watches. There is no worker: completions and watches run on the page's event loop between
// frames, never inside a frame.
#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/net/HttpReply.h"

namespace engine {

namespace net_detail {

struct Transfer;

struct ClientCore;

// What a time-out timer carries: the client (which may be gone by then) and the watch's id.
struct WatchTicket {
  std::weak_ptr<ClientCore> core;
  std::uint64_t id = 0;
};

struct PendingWatch {
  std::shared_ptr<HttpRequest> request;
  HttpClient::TimeoutWatch watch;
  long timer = 0;
  WatchTicket* ticket = nullptr;  // owned; freed when the timer fires or is cleared
  void Clear() {
    emscripten_clear_timeout(timer);
    delete ticket;
    ticket = nullptr;
  }
};

// The client's state. Transfers own themselves until the browser is done with their fetch (an
// aborted fetch is answered at once and its late reply dropped).
struct ClientCore : std::enable_shared_from_this<ClientCore> {
  explicit ClientCore(HttpClient::Options o) : options(o) {}
  ~ClientCore();

  void Wake();  // aborts are looked at on the next turn of the event loop
  void Start(std::shared_ptr<HttpRequest> request, HttpClient::Completion completion);
  void Complete(Transfer& t, std::string error, long status, std::string body);
  void EndAborted();
  void FireWatches(const HttpRequest* request);

  HttpClient::Options options;
  bool stopping = false;
  bool wakeQueued = false;
  std::atomic<std::size_t> inFlight{0};
  std::vector<Transfer*> running;
  std::vector<PendingWatch> watches;
  std::uint64_t nextWatch = 1;
};

struct Transfer {
  std::shared_ptr<HttpRequest> request;
  HttpClient::Completion completion;
  std::weak_ptr<ClientCore> core;
  std::string contentType;
  bool answered = false;  // completed (the fetch may still be out)
  bool tooLarge = false;
  std::size_t cap = 0;
};

namespace {

// The longest the browser keeps a fetch whose caller has stopped waiting for it.
constexpr unsigned long kBrowserTimeoutMs = 60000;

// Completes the transfer with what the fetch brought, unless it was answered before.
void Finish(emscripten_fetch_t* fetch, bool success) {
  auto* t = static_cast<Transfer*>(fetch->userData);
  if (auto core = t->core.lock(); core && !t->answered) {
    const std::size_t bytes = static_cast<std::size_t>(fetch->numBytes);
    const long status = static_cast<long>(fetch->status);
    if (t->tooLarge || OverCap(0, bytes, t->cap)) {
      core->Complete(*t, TooLargeMessage(t->cap), status, {});
    } else if (success || status >= 400) {
      core->Complete(*t, {}, status, std::string(fetch->data ? fetch->data : "", bytes));
    } else {
      core->Complete(*t, fmt::format("The request to {} could not be completed.", t->request->Url()), 0, {});
    }
  }
  emscripten_fetch_close(fetch);
  delete t;
}

void OnSuccess(emscripten_fetch_t* fetch) { Finish(fetch, true); }
void OnError(emscripten_fetch_t* fetch) { Finish(fetch, false); }
void OnProgress(emscripten_fetch_t* fetch) {
  auto* t = static_cast<Transfer*>(fetch->userData);
  if (fetch->totalBytes > t->cap ||
      OverCap(static_cast<std::size_t>(fetch->dataOffset), static_cast<std::size_t>(fetch->numBytes), t->cap))
    t->tooLarge = true;
  if (!t->tooLarge || t->answered) return;
  // Answered now; the browser's reply is dropped when it comes.
  if (auto core = t->core.lock()) core->Complete(*t, TooLargeMessage(t->cap), 0, {});
}

bool ValidUrl(std::string_view url) {
  std::size_t colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "http" && scheme != "https") return false;
  std::string_view rest = url.substr(colon + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  std::string_view host = authority.front() == '[' ? authority.substr(0, authority.find(']') + 1)
                                                   : authority.substr(0, authority.find(':'));
  if (authority.empty() || host.empty() || host == "[]") return false;
  return std::none_of(url.begin(), url.end(), [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
}

}  // namespace

ClientCore::~ClientCore() {
  for (PendingWatch& w : watches) w.Clear();
}

void ClientCore::Start(std::shared_ptr<HttpRequest> request, HttpClient::Completion completion) {
  auto* t = new Transfer{std::move(request), std::move(completion), weak_from_this()};
  t->cap = options.maxReplyBytes;
  const HttpRequest& r = *t->request;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", r.Method().c_str());
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = kBrowserTimeoutMs;
  attr.onsuccess = &OnSuccess;
  attr.onerror = &OnError;
  attr.onprogress = &OnProgress;
  attr.userData = t;
  t->contentType = r.ContentType();
  const char* headers[] = {"Content-Type", t->contentType.c_str(), nullptr};
  if (!t->contentType.empty()) attr.requestHeaders = headers;
  if (r.Method() != "GET") {
    attr.requestData = r.Body().data();
    attr.requestDataSize = r.Body().size();
  }
  running.push_back(t);
  if (!emscripten_fetch(&attr, r.Url().c_str())) {
    Complete(*t, "The request could not be started.", 0, {});
    delete t;
  }
}

void ClientCore::Complete(Transfer& t, std::string error, long status, std::string body) {
  t.answered = true;
  running.erase(std::remove(running.begin(), running.end(), &t), running.end());
  auto keep = shared_from_this();  // a completion may shut the client down
  Reply::Finish(t.request, t.completion, inFlight, std::move(error), status, std::move(body));
  FireWatches(t.request.get());
}

void ClientCore::FireWatches(const HttpRequest* request) {
  std::vector<HttpClient::TimeoutWatch> due;
  for (auto it = watches.begin(); it != watches.end();) {
    if (it->request.get() == request) {
      it->Clear();
      due.push_back(std::move(it->watch));
      it = watches.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& w : due)
    if (w) w(false);
}

void ClientCore::EndAborted() {
  std::vector<Transfer*> aborted;
  for (Transfer* t : running)
    if (stopping || t->request->AbortRequested()) aborted.push_back(t);
  for (Transfer* t : aborted) Complete(*t, std::string(HttpClient::kAbortedMessage), 0, {});
}

void ClientCore::Wake() {
  if (wakeQueued) return;
  wakeQueued = true;
  auto* self = new std::weak_ptr<ClientCore>(weak_from_this());
  emscripten_set_timeout(
      [](void* arg) {
        std::unique_ptr<std::weak_ptr<ClientCore>> holder(static_cast<std::weak_ptr<ClientCore>*>(arg));
        if (auto core = holder->lock()) {
          core->wakeQueued = false;
          core->EndAborted();
        }
      },
      0, self);
}

}  // namespace net_detail

void HttpRequest::Abort() {
  abort_.store(true, std::memory_order_release);
  if (auto core = core_.lock()) core->Wake();
}

HttpClient::HttpClient(Options options) : core_(std::make_shared<net_detail::ClientCore>(options)) {}

HttpClient::~HttpClient() { Shutdown(); }

std::shared_ptr<HttpRequest> HttpClient::CreateRequest(std::string_view url) {
  if (!core_ || core_->stopping || !net_detail::ValidUrl(url)) return nullptr;
  return std::shared_ptr<HttpRequest>(new HttpRequest(std::string(url), core_));
}

bool HttpClient::BeginGetResponse(const std::shared_ptr<HttpRequest>& request, Completion completion) {
  if (!request || !core_ || request->core_.lock() != core_ || core_->stopping) return false;
  if (request->begun_.exchange(true, std::memory_order_acq_rel)) return false;
  core_->inFlight.fetch_add(1, std::memory_order_relaxed);
  // Started on the next turn of the event loop, so that the completion never runs inside this call.
  auto* start = new std::tuple<std::weak_ptr<net_detail::ClientCore>, std::shared_ptr<HttpRequest>, Completion>(
      core_, request, std::move(completion));
  emscripten_set_timeout(
      [](void* arg) {
        std::unique_ptr<std::remove_pointer_t<decltype(start)>> s(static_cast<decltype(start)>(arg));
        auto core = std::get<0>(*s).lock();
        if (!core) return;
        if (core->stopping || std::get<1>(*s)->AbortRequested()) {
          net_detail::Transfer t{std::get<1>(*s), std::move(std::get<2>(*s)), core};
          core->running.push_back(&t);
          core->Complete(t, std::string(kAbortedMessage), 0, {});
          return;
        }
        core->Start(std::move(std::get<1>(*s)), std::move(std::get<2>(*s)));
      },
      0, start);
  return true;
}

void HttpClient::RegisterTimeout(const std::shared_ptr<HttpRequest>& request, std::chrono::milliseconds timeout,
                                 TimeoutWatch watch) {
  if (!request || !core_) return;
  if (core_->stopping || request->finished_ || !request->begun_.load(std::memory_order_acquire)) {
    if (watch) watch(false);
    return;
  }
  net_detail::PendingWatch w{request, std::move(watch)};
  w.ticket = new net_detail::WatchTicket{core_, core_->nextWatch++};
  w.timer = emscripten_set_timeout(
      [](void* p) {
        auto* ticket = static_cast<net_detail::WatchTicket*>(p);
        auto core = ticket->core.lock();
        if (!core) {
          delete ticket;  // the client went first and left its timers to end
          return;
        }
        auto it = std::find_if(core->watches.begin(), core->watches.end(),
                               [&](const net_detail::PendingWatch& pw) { return pw.ticket == ticket; });
        delete ticket;
        if (it == core->watches.end()) return;
        TimeoutWatch due = std::move(it->watch);
        core->watches.erase(it);
        if (due) due(true);
      },
      static_cast<double>(timeout.count()), w.ticket);
  core_->watches.push_back(std::move(w));
}

void HttpClient::Shutdown() {
  if (!core_ || core_->stopping) return;
  core_->stopping = true;
  core_->EndAborted();
  std::vector<net_detail::PendingWatch> rest;
  rest.swap(core_->watches);
  for (auto& w : rest) {
    w.Clear();
    if (w.watch) w.watch(false);
  }
}

std::size_t HttpClient::InFlight() const { return core_ ? core_->inFlight.load(std::memory_order_relaxed) : 0; }

}  // namespace engine
