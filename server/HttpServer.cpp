#include "server/HttpServer.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <list>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sodium.h>

#include "engine/core/Log.h"
#include "server/ThreadTuning.h"

namespace rankd {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

constexpr const char* kJson = "application/json; charset=utf-8";
// Sent as raw bytes, outside res_. Being static, it outlives the asynchronous write that refers to
// it.
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// What a refused client may still send after the reply before the connection is dropped.
constexpr std::size_t kLingerBytes = 256 * 1024;
constexpr auto kLingerTime = std::chrono::seconds(1);

// Keeps fractions down to a millisecond, so 0.1 becomes 100 and 2.5 becomes 2500.
std::chrono::milliseconds Millis(double seconds) {
  return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
}

std::string_view View(beast::string_view s) { return {s.data(), s.size()}; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The I/O threads leave the store's writer and its checkpoints a core each: a submission's commit
// waits for the writer to get a core back after every fsync, and with every core taken by a busy
// I/O thread that wait set the tail of every reply (the mixed run's p99 4–5 ms instead of 1.6).
int DefaultThreads() {
  cpu_set_t allowed;
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) cores = CPU_COUNT(&allowed);
  return std::clamp(cores - 2, 1, 4);
}

}  // namespace

class Session;

struct HttpServer::Impl {
  Impl(RankService* s, HttpOptions o)
      : service(s),
        options(std::move(o)),
        threads(options.threads > 0 ? options.threads : DefaultThreads()),
        contexts(MakeContexts(threads)),
        control(contexts.front()->get_executor()),
        acceptor(control),
        adminAcceptor(control),
        acceptRetry(control),
        drainTimer(control) {
    for (auto& c : contexts) work.push_back(net::make_work_guard(*c));
  }

  using Contexts = std::vector<std::unique_ptr<net::io_context>>;
  static Contexts MakeContexts(int n) {
    Contexts out;
    for (int i = 0; i < n; ++i) out.push_back(std::make_unique<net::io_context>(1));  // one thread each
    return out;
  }
  // The context of the next connection, in turn (on the first context: accepting).
  net::io_context& NextContext() { return *contexts[nextContext++ % contexts.size()]; }
  void StopContexts() {
    for (auto& c : contexts) c->stop();
  }

  void Accept(tcp::acceptor& from, bool admin);
  void Admit(tcp::socket socket, bool admin);
  void Forget(Session* session);
  void BeginStop();
  // "Bearer TOKEN" with the configured admin token (compared in constant time); false without one.
  bool TokenMatches(std::string_view authorization) const {
    const std::string& token = options.adminToken;
    constexpr std::string_view kBearer = "Bearer ";
    if (token.empty() || authorization.substr(0, kBearer.size()) != kBearer) return false;
    const std::string_view given = authorization.substr(kBearer.size());
    return given.size() == token.size() && sodium_memcmp(given.data(), token.data(), token.size()) == 0;
  }
  Reply Refusal(Rejection why) {
    if (service) return service->Refuse(why);
    return Reply{Info(why).status, RankService::ErrorBody(why), 0, why};
  }

  RankService* service;
  HttpOptions options;
  int threads;

  // A connection waiting for its (next) request: evictable, oldest first.
  using IdleList = std::list<Session*>;
  struct Peer {
    std::size_t open = 0;  // counted connections from this address
    IdleList idle;
  };
  // Marks a session idle or busy (mu held by the caller through these helpers).
  void MarkIdle(Session* s);
  void MarkBusy(Session* s);
  // Makes room for one more connection from peer: closes the oldest idle one of that address
  // when it is at its cap, and the oldest idle one overall when the server is; false when there
  // is no idle connection to close (every one has a request in flight). mu held.
  bool MakeRoom(Peer& peer);
  void Evict(Session* victim);
  // Takes a session off the idle lists and, unless evicted before, off the counts; never erases
  // a peer (Admit holds a reference to one).
  void Uncount(Session* s);

  // Before the I/O context: sessions it still holds at its end find their bookkeeping.
  mutable std::mutex mu;  // peers, idleAll, counted, sessions, stopPosted, Session::book_
  std::unordered_map<std::string, Peer> peers;
  IdleList idleAll;
  std::size_t counted = 0;  // connections counted against the caps (evicted ones no longer)
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
  std::atomic<bool> stopping{false};
  std::atomic<bool> running{false};
  bool stopPosted = false;

  // One I/O context per thread, each run by its thread alone: a connection stays on the context
  // it was accepted onto, and its steps take no lock shared with the other threads. (One context
  // shared by every thread spent about a third of their time on its queue's lock.) The first
  // runs on the thread that calls Run.
  Contexts contexts;
  std::size_t nextContext = 0;
  // Accepting, stopping and the end of the last connection run on the first context (its one
  // thread keeps them in order).
  net::io_context::executor_type control;
  tcp::acceptor acceptor;
  tcp::acceptor adminAcceptor;
  net::steady_timer acceptRetry;
  net::steady_timer drainTimer;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> work;  // one per context
};

// One client connection: reads requests one after the other under the limits, hands each to
// the service and writes its reply. All of its steps run on its context's one thread.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(HttpServer::Impl& server, tcp::socket socket, std::string address, bool admin)
      : admin_(admin),
        server_(server),
        stream_(std::move(socket)),
        deadline_(stream_.get_executor()),
        buffer_(server.options.maxHeaderBytes + server.options.maxBodyBytes + 4096),
        address_(std::move(address)) {}
  ~Session() { server_.Forget(this); }

  void Start() { WaitForRequest(); }

  void StopIfIdle() {
    // Posted because idle_ belongs to the session's strand, while the stop comes from the
    // server's.
    net::post(stream_.get_executor(), [self = shared_from_this()] { self->CloseIfIdle(); });
  }

  // Server stop: a connection between requests closes now; one inside a request finishes it.
  void CloseIfIdle() {
    if (idle_) {
      error_code ec;
      stream_.socket().close(ec);
    }
  }

  // Evicted to make room: closes unless a request began meanwhile, in which case the connection
  // is counted again and lives on.
  void CloseEvicted() {
    if (idle_) {
      error_code ec;
      stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
      stream_.socket().close(ec);
      return;
    }
    std::lock_guard lock(server_.mu);
    if (book_.evicted) {
      book_.evicted = false;
      ++server_.peers[address_].open;
      ++server_.counted;
    }
  }

  const std::string& Address() const { return address_; }
  bool Admin() const { return admin_; }
  net::any_io_executor Executor() { return stream_.get_executor(); }

  // The server's bookkeeping of this connection, under its mu.
  struct Book {
    HttpServer::Impl::IdleList::iterator inAll, inPeer;
    bool listed = false;   // in both idle lists
    bool evicted = false;  // no longer counted against the caps
  };
  Book book_;

 private:
  const HttpOptions& Options() const { return server_.options; }

  void WaitForRequest() {
    if (server_.stopping) return Close();
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(Options().maxHeaderBytes));
    parser_->body_limit(Options().maxBodyBytes);
    if (buffer_.size() > 0) return ReadHeader();  // the next request came with the last one
    idle_ = true;
    if (!admin_) server_.MarkIdle(this);
    stream_.expires_after(Millis(Options().idleSeconds));
    stream_.async_read_some(buffer_.prepare(1024),
                            [self = shared_from_this()](error_code ec, std::size_t n) {
                              self->idle_ = false;
                              self->server_.MarkBusy(self.get());
                              if (ec) return self->Close();
                              self->buffer_.commit(n);
                              self->ReadHeader();
                            });
  }

  // From a request's first byte, the whole of it must arrive within requestSeconds; past that
  // the read is cancelled and the client told 408 before the connection closes.
  void ReadHeader() {
    stream_.expires_never();
    timedOut_ = false;
    const std::uint64_t request = ++requests_;
    reading_ = true;
    deadline_.expires_after(Millis(Options().requestSeconds));
    deadline_.async_wait([self = shared_from_this(), request](error_code ec) {
      // Cancelled, or due just as the request arrived whole: nothing to cut.
      if (ec || !self->reading_ || self->requests_ != request) return;
      self->timedOut_ = true;
      error_code ignored;
      self->stream_.socket().cancel(ignored);
    });
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](error_code ec, std::size_t) {
                              if (ec) return self->ReadFailed(ec);
                              self->OnHeader();
                            });
  }

  void ReadFailed(error_code ec) {
    EndRead();
    if (timedOut_) return Refuse(Rejection::RequestTimeout, true);
    if (ec == http::error::header_limit ||
        (ec == http::error::buffer_overflow && !parser_->is_header_done())) {
      return Refuse(Rejection::HeadersTooLarge, true);
    }
    if (ec == http::error::body_limit || ec == http::error::buffer_overflow) {
      return Refuse(Rejection::BodyTooLarge, true);
    }
    if (ec == http::error::end_of_stream || ec == net::error::eof ||
        ec == net::error::connection_reset || ec == net::error::operation_aborted) {
      return Close();
    }
    Refuse(Rejection::BadHttp, true);
  }

  void OnHeader() {
    const auto& req = parser_->get();
    if (req.method() == http::verb::options && Path() == kRankPath && !AllowedOrigin().empty()) return Preflight();
    if (req.method() != http::verb::get && req.method() != http::verb::post) {
      return Refuse(Rejection::MethodNotAllowed, true, AllowFor(Path()));
    }
    // Transfer codings are HTTP/1.1's: an HTTP/1.0 request that names one has no framing that
    // both ends agree on.
    if (req.version() < 11 && req.find(http::field::transfer_encoding) != req.end()) {
      return Refuse(Rejection::BadHttp, true);
    }
    // Bodies are taken as sent: no compression, no transfer coding but chunked.
    for (const auto& field : req) {
      const std::string_view value = Trim(View(field.value()));
      if (field.name() == http::field::content_encoding && !beast::iequals(value, "identity")) {
        return Refuse(Rejection::UnsupportedEncoding, true);
      }
      if (field.name() == http::field::transfer_encoding && !beast::iequals(value, "chunked")) {
        return Refuse(Rejection::UnsupportedEncoding, true);
      }
    }
    if (parser_->is_done()) return Route();
    if (beast::iequals(View(req[http::field::expect]), "100-continue")) {
      net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                       [self = shared_from_this()](error_code ec, std::size_t) {
                         if (ec) return self->Close();
                         self->ReadBody();
                       });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    // Still runs on the deadline set in ReadHeader. Renewing it here would give a slow sender more
    // time than one request is allowed.
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](error_code ec, std::size_t) {
                       if (ec) return self->ReadFailed(ec);
                       self->Route();
                     });
  }

  // The request's Origin when it is one of the configured ones; empty otherwise.
  std::string_view AllowedOrigin() const {
    const std::string_view origin = View(parser_->get()[http::field::origin]);
    if (origin.empty()) return {};
    const auto& allowed = Options().allowOrigins;
    return std::find(allowed.begin(), allowed.end(), origin) != allowed.end() ? origin : std::string_view{};
  }

  // A browser asking whether a page of an allowed origin may post its JSON here.
  void Preflight() {
    Reply r{204, "", 0};
    Send(std::move(r), "text/plain; charset=utf-8");
  }

  std::string_view Path() const {
    const std::string_view target = View(parser_->get().target());
    // Without a '?' find returns npos and the whole target stays. The view points into the parser.
    return target.substr(0, target.find('?'));
  }

  static const char* AllowFor(std::string_view path) {
    if (path == kRankPath) return "POST";
    if (path == "/healthz" || path == "/metrics") return "GET";
    return "GET, POST";
  }

  void Route() {
    EndRead();  // the reply's wait is the service's; writing gets its own deadline
    readAt_ = std::chrono::steady_clock::now();
    const auto& req = parser_->get();
    const std::string_view path = Path();
    const bool post = req.method() == http::verb::post;
    RankService* service = server_.service;
    if (server_.options.fixedReply && post) return Send(Reply{200, "{\"result\":1}", 0}, kJson);
    if (admin_ && path != "/healthz" && path != "/metrics") return Refuse(Rejection::NotFound, false);
    if (path == kRankPath) {
      if (!post) return Refuse(Rejection::MethodNotAllowed, false, AllowFor(path));
      // A reply from the store's writer or a pool thread hops onto this connection's thread; one
      // answered here and now ("101" from memory) is sent at once, without a turn of the queue.
      service->HandleAsync(req.body(), address_, [self = shared_from_this()](Reply r) mutable {
        auto session = std::move(self);
        auto* s = session.get();
        net::dispatch(s->stream_.get_executor(), [session = std::move(session), r = std::move(r)]() mutable {
          session->Send(std::move(r), kJson);
        });
      });
      return;
    }
    if (path == "/healthz" || path == "/metrics") {
      if (post) return Refuse(Rejection::MethodNotAllowed, false, AllowFor(path));
      if (!service) return Send(Reply{200, "ok\n", 0}, "text/plain; charset=utf-8");
      // Both from memory: a flood of health checks costs the store nothing.
      if (path == "/healthz") {
        const bool ok = service->Healthy();
        return Send(Reply{ok ? 200 : 503, ok ? "ok\n" : "store unavailable\n", 0},
                    "text/plain; charset=utf-8");
      }
      // On the public address only to the admin token, and within the address's rate.
      if (!admin_) {
        if (!server_.TokenMatches(View(req[http::field::authorization]))) {
          return Refuse(Rejection::NotFound, false);
        }
        if (auto wait = service->TakeAddressToken(address_)) {
          return Send(service->Refuse(Rejection::RateLimited, wait), kJson);
        }
      }
      return Send(Reply{200, service->RenderMetrics(), 0}, "text/plain; version=0.0.4; charset=utf-8");
    }
    Refuse(Rejection::NotFound, false);
  }

  void Refuse(Rejection why, bool close, const char* allow = nullptr) {
    Send(server_.Refusal(why), kJson, close, allow);
  }

  // A reply to a request that was read whole: the time since then, for /metrics.
  void RecordReply() {
    if (!readAt_ || !server_.service) return;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - *readAt_;
    server_.service->RecordReply(replyCommand_, took.count());
    readAt_.reset();
  }

  void EndRead() {
    reading_ = false;
    deadline_.cancel();
  }

  void Send(Reply r, const char* type, bool close = false, const char* allow = nullptr) {
    EndRead();
    const auto& req = parser_->get();
    res_ = {};
    res_.version(req.version() == 10 ? 10 : 11);
    res_.result(static_cast<unsigned>(r.status));
    res_.set(http::field::content_type, type);
    if (r.retryAfterSeconds > 0) res_.set(http::field::retry_after, std::to_string(r.retryAfterSeconds));
    if (allow) res_.set(http::field::allow, allow);
    if (!Options().allowOrigins.empty()) {
      res_.set(http::field::vary, "Origin");
      if (const std::string_view origin = AllowedOrigin(); !origin.empty()) {
        res_.set(http::field::access_control_allow_origin, origin);
        if (req.method() == http::verb::options) {
          res_.set(http::field::access_control_allow_methods, "POST");
          res_.set(http::field::access_control_allow_headers, "Content-Type");
          res_.set(http::field::access_control_max_age, "600");
        }
      }
    }
    res_.body() = std::move(r.body);
    replyCommand_ = r.command;
    const bool keep = !close && !server_.stopping && parser_->is_done() && req.keep_alive();
    res_.keep_alive(keep);
    res_.prepare_payload();
    stream_.expires_after(Millis(Options().requestSeconds));
    http::async_write(stream_, res_, [self = shared_from_this(), keep](error_code ec, std::size_t) {
      if (ec) return self->Close();
      self->RecordReply();
      if (keep) {
        self->buffer_.consume(0);
        return self->WaitForRequest();
      }
      self->Linger();
    });
  }

  // After a refusal that ends the connection: stop sending, take (and drop) what the client still
  // sends for a moment, so that it reads the reply instead of a reset.
  void Linger() {
    error_code ec;
    // Closes the sending side only: the client sees the end of the reply while its own data can
    // still be received.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (ec) return Close();
    buffer_.clear();
    // Set once for the whole drain. DrainSome does not renew it, so a client that trickles bytes
    // holds the connection for a second at most.
    stream_.expires_after(kLingerTime);
    DrainSome();
  }

  void DrainSome() {
    stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](error_code ec,
                                                                              std::size_t n) {
      self->drained_ += n;
      // Ends at the client's close, the deadline or more than 262144 bytes, whichever comes first.
      if (ec || self->drained_ > kLingerBytes) return self->Close();
      self->buffer_.clear();
      self->DrainSome();
    });
  }

  void Close() {
    EndRead();
    error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.socket().close(ec);
  }

  const bool admin_;  // on the admin address
  HttpServer::Impl& server_;
  beast::tcp_stream stream_;
  net::steady_timer deadline_;  // of the request being read
  std::uint64_t requests_ = 0;  // requests begun on this connection
  bool reading_ = false;        // the deadline is armed for the request being read
  bool timedOut_ = false;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> res_;
  std::string address_;
  bool idle_ = false;
  std::size_t drained_ = 0;
  std::optional<std::chrono::steady_clock::time_point> readAt_;  // the request in hand, read whole
  Command replyCommand_ = Command::Other;
};

void HttpServer::Impl::Accept(tcp::acceptor& from, bool admin) {
  from.async_accept(NextContext(), [this, &from, admin](error_code ec, tcp::socket socket) {
    if (!from.is_open()) return;
    if (ec) {
      // Out of descriptors or memory: leave the backlog to the kernel for a moment.
      if (ec == net::error::no_descriptors || ec == net::error::no_buffer_space ||
          ec == net::error::no_memory) {
        engine::Log::Warning("rankd: accept: {}", ec.message());
        acceptRetry.expires_after(std::chrono::milliseconds(50));
        acceptRetry.async_wait([this, &from, admin](error_code e) {
          if (!e) Accept(from, admin);
        });
        return;
      }
      return Accept(from, admin);
    }
    Admit(std::move(socket), admin);
    Accept(from, admin);
  });
}

void HttpServer::Impl::Admit(tcp::socket socket, bool admin) {
  error_code ec;
  const auto peer = socket.remote_endpoint(ec);
  if (ec) return;
  std::string address = peer.address().to_string();
  std::shared_ptr<Session> session;
  socket.set_option(tcp::no_delay(true), ec);
  if (admin) {
    // The operators' own address: outside the caps, never evicted.
    {
      std::lock_guard lock(mu);
      session = std::make_shared<Session>(*this, std::move(socket), std::move(address), true);
      sessions.emplace(session.get(), session);
    }
    session->Start();
    return;
  }
  {
    std::lock_guard lock(mu);
    Peer& mine = peers[address];
    if (!MakeRoom(mine)) {
      if (mine.open == 0 && mine.idle.empty()) peers.erase(address);
    } else {
      ++mine.open;
      ++counted;
      session = std::make_shared<Session>(*this, std::move(socket), std::move(address), false);
      sessions.emplace(session.get(), session);
    }
  }
  if (!session) {
    // Over a cap with every connection busy: refused before anything is set up for it, with a
    // reset (no lingering close, no state kept for it).
    socket.set_option(net::socket_base::linger(true, 0), ec);
    socket.close(ec);
    Refusal(Rejection::TooManyConnections);
    return;
  }
  session->Start();
}

void HttpServer::Impl::MarkIdle(Session* s) {
  std::lock_guard lock(mu);
  auto& b = s->book_;
  if (b.listed || b.evicted) return;
  auto peer = peers.find(s->Address());
  if (peer == peers.end()) return;
  b.inAll = idleAll.insert(idleAll.end(), s);
  b.inPeer = peer->second.idle.insert(peer->second.idle.end(), s);
  b.listed = true;
}

void HttpServer::Impl::MarkBusy(Session* s) {
  std::lock_guard lock(mu);
  auto& b = s->book_;
  if (!b.listed) return;
  idleAll.erase(b.inAll);
  peers[s->Address()].idle.erase(b.inPeer);
  b.listed = false;
}

void HttpServer::Impl::Uncount(Session* s) {
  auto& b = s->book_;
  auto peer = peers.find(s->Address());
  if (b.listed) {
    idleAll.erase(b.inAll);
    peer->second.idle.erase(b.inPeer);
    b.listed = false;
  }
  if (b.evicted) return;
  if (peer != peers.end()) --peer->second.open;
  --counted;
}

void HttpServer::Impl::Evict(Session* victim) {
  Uncount(victim);
  victim->book_.evicted = true;
  if (auto it = sessions.find(victim); it != sessions.end()) {
    if (auto s = it->second.lock()) {
      net::post(s->Executor(), [s] { s->CloseEvicted(); });
    }
  }
}

bool HttpServer::Impl::MakeRoom(Peer& peer) {
  if (peer.open >= options.maxConnectionsPerAddress) {
    if (peer.idle.empty()) return false;
    Evict(peer.idle.front());
  }
  if (counted >= options.maxConnections) {
    if (idleAll.empty()) return false;
    Evict(idleAll.front());
  }
  return true;
}

void HttpServer::Impl::Forget(Session* session) {
  bool last = false;
  {
    std::lock_guard lock(mu);
    if (!session->Admin()) Uncount(session);
    if (auto peer = peers.find(session->Address());
        peer != peers.end() && peer->second.open == 0 && peer->second.idle.empty()) {
      peers.erase(peer);
    }
    sessions.erase(session);
    last = stopping && sessions.empty();
  }
  if (last && running) {
    net::post(control, [this] {
      drainTimer.cancel();
      work.clear();
    });
  }
}

void HttpServer::Impl::BeginStop() {
  error_code ec;
  acceptor.close(ec);
  adminAcceptor.close(ec);
  acceptRetry.cancel();
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(mu);
    for (auto& [p, weak] : sessions) {
      if (auto s = weak.lock()) open.push_back(std::move(s));
    }
  }
  for (auto& s : open) s->StopIfIdle();
  if (open.empty()) {
    work.clear();
    return;
  }
  // In-flight requests get their reply; whatever is still open after that is cut.
  drainTimer.expires_after(Millis(options.requestSeconds + 1));
  drainTimer.async_wait([this](error_code e) {
    if (!e) StopContexts();
  });
  work.clear();
}

HttpServer::HttpServer(RankService* service, HttpOptions options)
    : impl_(std::make_unique<Impl>(service, std::move(options))) {}

HttpServer::~HttpServer() {
  Stop();
  // Replies still on their way (a commit that outlasted the drain) land in the stopped I/O
  // contexts and go with them. One that came after the contexts are gone would post onto freed
  // ones, so this waits for every one, however long the store takes: the store answers or
  // fails each request in the end, and an operator who cannot wait kills the process.
  if (RankService* service = impl_->service) {
    // The first wait is zero, so an idle service passes without a log line. A store that needs 25
    // seconds is reported at 0, 10 and 20.
    for (auto wait = std::chrono::seconds(0); !service->WaitIdle(wait); wait = std::chrono::seconds(10)) {
      engine::Log::Warning("rankd: stopping: waiting for the store to answer {} request(s)",
                           service->InFlight());
    }
  }
  impl_.reset();
}

int HttpServer::Bind() {
  Impl& s = *impl_;
  const std::size_t files = RaiseOpenFileLimit();
  // Keep descriptors for the store, the log and the listening socket.
  const std::size_t room = files > 256 ? files - 128 : files / 2;
  if (s.options.maxConnections > room) {
    engine::Log::Warning("rankd: open-file limit {} allows {} connections, not {}", files, room,
                         s.options.maxConnections);
    s.options.maxConnections = room;
  }
  auto listen = [&](tcp::acceptor& acceptor, const std::string& host, int port, int backlog) {
    error_code ec;
    const auto address = net::ip::make_address(host, ec);
    if (!ec) {
      const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
      acceptor.open(endpoint.protocol(), ec);
      if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
      if (!ec) acceptor.bind(endpoint, ec);
      if (!ec) acceptor.listen(backlog, ec);
    }
    if (ec) {
      engine::Log::Error("rankd: cannot listen on {}:{}: {}", host, port, ec.message());
      error_code ignored;
      acceptor.close(ignored);
      return false;
    }
    return true;
  };
  if (!listen(s.acceptor, s.options.host, s.options.port, std::max(s.options.backlog, 1))) return -1;
  const int port = s.acceptor.local_endpoint().port();
  if (s.options.adminPort != -2) {
    int adminPort = s.options.adminPort;
    if (adminPort == -1) adminPort = s.options.port == 0 ? 0 : s.options.port + 1;
    if (adminPort > 65535 || !listen(s.adminAcceptor, s.options.adminHost, adminPort, 64)) {
      error_code ignored;
      s.acceptor.close(ignored);
      return -1;
    }
  }
  return port;
}

int HttpServer::Threads() const { return impl_->threads; }

int HttpServer::AdminPort() const {
  error_code ec;
  if (!impl_->adminAcceptor.is_open()) return -1;
  const auto endpoint = impl_->adminAcceptor.local_endpoint(ec);
  return ec ? -1 : endpoint.port();
}

bool HttpServer::Run() {
  Impl& s = *impl_;
  if (!s.acceptor.is_open()) return false;
  s.running = true;
  net::post(s.control, [&s] {
    s.Accept(s.acceptor, false);
    if (s.adminAcceptor.is_open()) s.Accept(s.adminAcceptor, true);
  });
  std::vector<std::thread> extra;
  for (std::size_t i = 1; i < s.contexts.size(); ++i) {
    extra.emplace_back([&s, i] {
      NameThisThread("rankd-io");
      s.contexts[i]->run();
    });
  }
  s.contexts.front()->run();
  for (auto& t : extra) t.join();
  s.running = false;
  return true;
}

void HttpServer::Stop() {
  Impl& s = *impl_;
  {
    std::lock_guard lock(s.mu);
    if (s.stopPosted) return;
    s.stopPosted = true;
  }
  s.stopping = true;
  net::post(s.control, [&s] { s.BeginStop(); });
}

std::size_t HttpServer::IdleConnections() const {
  std::lock_guard lock(impl_->mu);
  return impl_->idleAll.size();
}

// Counts a connection until its Session is destroyed, which can be a little after its socket was
// closed.
std::size_t HttpServer::OpenConnections() const {
  std::lock_guard lock(impl_->mu);
  return impl_->sessions.size();
}

// Raises the soft limit to the hard one and returns the limit then in force. If raising fails the
// old soft limit is returned, and 1024 if no limit can be read.
std::size_t RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace rankd
