// What one client can make the HTTP layer hold: oversize and compressed bodies, huge heads,
// slow and idle connections, connection caps, headers the server must ignore. Against a real
// server on a loopback port with small deadlines, so that each case ends in seconds.
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "RankdTestSupport.h"
#include "server/SqliteStore.h"

namespace rankd::test {
namespace {

using json = nlohmann::ordered_json;

std::string ErrorJson(const char* reason) { return json({{"result", 0}, {"error", reason}}).dump(); }

class HttpLimitsTest : public testing::Test {
 protected:
  void SetUp() override {
    InitCrypto();
    store_ = std::make_unique<SqliteStore>(dir_ / "rank.db");
    ServiceOptions o;
    o.perAddress = RateLimit{1'000'000, 1};
    o.perPlayer = RateLimit{1'000'000, 1};
    HttpOptions h = TestHttpOptions();
    h.requestSeconds = 1;
    h.idleSeconds = 1.5;
    h.maxConnections = 5000;
    h.maxConnectionsPerAddress = 5000;
    Configure(h);
    server_ = std::make_unique<LiveServer>(*store_, o, RankService::WallClock{}, h);
  }
  virtual void Configure(HttpOptions&) {}
  int Port() const { return server_->Port(); }
  std::uint64_t Rejected(Rejection r) { return server_->Service().GetMetrics().Rejections(r); }

  ScratchDir dir_;
  std::unique_ptr<SqliteStore> store_;
  std::unique_ptr<LiveServer> server_;
};

std::string Head(const std::string& method, const std::string& path, const std::string& extra) {
  return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// Sends the head, then up to `total` bytes of `unit` repeated, and reads the reply. Returns the
// reply and how much was sent before the server stopped taking it.
std::pair<HttpResult, std::size_t> Flood(int port, const std::string& head, const std::string& unit,
                                         std::size_t total) {
  const int fd = Connect(port);
  EXPECT_GE(fd, 0);
  std::size_t sent = 0;
  if (SendAll(fd, head) && !unit.empty()) {
    std::string block;
    while (block.size() < 64 * 1024) block += unit;
    while (sent < total) {
      const ssize_t n = send(fd, block.data(), block.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
  }
  HttpResult r = ReadReply(fd);
  close(fd);
  return {r, sent};
}

TEST_F(HttpLimitsTest, OversizeAndEncodedRequestsAreRefusedWithoutBeingRead) {
  const std::string rank = RankBodyFor(GenerateKeyPair().UserId());
  constexpr std::size_t kFlood = 256u << 20;  // 256 MiB on offer; the server must stop far earlier
  constexpr std::size_t kTaken = 16u << 20;   // socket buffers hold a few MiB at most
  struct Case {
    const char* name;
    std::string head;
    std::string unit;  // repeated after the head
    int status;
    const char* error;
  };
  const std::vector<Case> cases{
      {"endless chunked body", Head("POST", kRankPath, "Transfer-Encoding: chunked\r\n"),
       "400\r\n" + std::string(1024, ' ') + "\r\n", 413, "body too large"},
      {"chunked body just over the limit",
       Head("POST", kRankPath, "Transfer-Encoding: chunked\r\n") + "401\r\n" + std::string(1025, ' ') +
           "\r\n0\r\n\r\n",
       "", 413, "body too large"},
      {"declared length over the limit", Head("POST", kRankPath, "Content-Length: 268435456\r\n"),
       std::string(4096, 'x'), 413, "body too large"},
      {"gzip body", Head("POST", kRankPath, "Content-Encoding: gzip\r\nContent-Length: 500\r\n"),
       std::string(4096, '\x1f'), 415, "content encoding not accepted"},
      {"gzip transfer coding", Head("POST", kRankPath, "Transfer-Encoding: gzip, chunked\r\n"),
       std::string(4096, 'z'), 415, "content encoding not accepted"},
      {"endless header", "POST " + std::string(kRankPath) + " HTTP/1.1\r\nX-Fill: ",
       std::string(4096, 'h'), 431, "headers too large"},
      {"endless headers", "POST " + std::string(kRankPath) + " HTTP/1.1\r\n", "X-A: b\r\n", 431,
       "headers too large"},
  };
  for (const Case& c : cases) {
    const auto [r, sent] = Flood(Port(), c.head, c.unit, c.unit.empty() ? 0 : kFlood);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.body, ErrorJson(c.error)) << c.name;
    EXPECT_LT(sent, kTaken) << c.name << ": the server kept reading";
  }
  // A chunked body within the limit is read whole, de-chunked.
  const std::string half1 = rank.substr(0, 10), half2 = rank.substr(10);
  char sizes[64];
  std::snprintf(sizes, sizeof sizes, "%zx", half2.size());
  const HttpResult ok = Exchange(Port(), Head("POST", kRankPath, "Transfer-Encoding: chunked\r\nConnection: close\r\n") +
                                             "a\r\n" + half1 + "\r\n" + sizes + "\r\n" + half2 + "\r\n0\r\n\r\n");
  EXPECT_EQ(ok.status, 200) << ok.body;
  EXPECT_THAT(ok.body, testing::StartsWith(R"({"result":1,)"));
  EXPECT_EQ(Rejected(Rejection::BodyTooLarge), 3u);
  EXPECT_EQ(Rejected(Rejection::UnsupportedEncoding), 2u);
  EXPECT_EQ(Rejected(Rejection::HeadersTooLarge), 2u);
}

TEST_F(HttpLimitsTest, MethodsPathsAndIgnoredHeaders) {
  struct Case {
    std::string request;
    int status;
    const char* allow;
  };
  const std::vector<Case> cases{
      {Head("TRACE", kRankPath, "Connection: close\r\n"), 405, "POST"},
      {Head("TRACE", "/", "Connection: close\r\n"), 405, "GET, POST"},
      {"CONNECT 127.0.0.1:443 HTTP/1.1\r\nHost: 127.0.0.1:443\r\n\r\n", 405, "GET, POST"},
      {Head("OPTIONS", "/healthz", "Connection: close\r\n"), 405, "GET"},
      {Head("HEAD", kRankPath, "Connection: close\r\n"), 405, "POST"},
      {Head("POST", "/metrics", "Content-Length: 0\r\nConnection: close\r\n"), 405, "GET"},
      {Head("GET", kRankPath, "Connection: close\r\n"), 405, "POST"},
      {Head("GET", "/nothing", "Connection: close\r\n"), 404, nullptr},
  };
  for (const Case& c : cases) {
    const HttpResult r = Exchange(Port(), c.request);
    EXPECT_EQ(r.status, c.status) << c.request;
    if (c.allow) {
      EXPECT_EQ(r.Header("Allow"), c.allow) << c.request;
      EXPECT_EQ(r.body, ErrorJson("method not allowed")) << c.request;
    }
  }
  // Range is never honoured: the whole reply, once, whatever the client asks for.
  std::string ranges;
  while (ranges.size() < 7000) ranges += "Range: bytes=0-\r\n";
  const HttpResult whole =
      Exchange(server_->Http().AdminPort(), Head("GET", "/metrics", ranges + "Connection: close\r\n"));
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.Header("Content-Range"), "");
  EXPECT_THAT(whole.body, testing::HasSubstr("rankd_players 0\n"));
  EXPECT_LT(whole.body.size(), 64u * 1024);
  // A valid body followed by a NUL and more is not one JSON object.
  const std::string rank = RankBodyFor(GenerateKeyPair().UserId());
  const HttpResult trailing = Post(Port(), rank + std::string("\0garbage", 8));
  EXPECT_EQ(trailing.status, 400);
  EXPECT_EQ(trailing.body, ErrorJson("malformed JSON"));
  // Garbage instead of HTTP.
  EXPECT_EQ(Exchange(Port(), "\x16\x03\x01 hello\r\n\r\n").status, 400);
}

TEST_F(HttpLimitsTest, KeepAliveServesRequestsInTurnAndPipelined) {
  const std::string rank = RankBodyFor(GenerateKeyPair().UserId());
  const std::string one = Head("POST", kRankPath, "Content-Length: " + std::to_string(rank.size()) + "\r\n") + rank;
  const int fd = Connect(Port());
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(SendAll(fd, one));
    EXPECT_EQ(ReadReply(fd).status, 200) << i;
  }
  ASSERT_TRUE(SendAll(fd, one + one + "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_EQ(ReadReply(fd).status, 200);
  EXPECT_EQ(ReadReply(fd).status, 200);
  const HttpResult health = ReadReply(fd);
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, "ok\n");
  // Idle past the limit: the server closes the connection.
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 30000), 1);
  char c;
  EXPECT_EQ(recv(fd, &c, 1, 0), 0);
  close(fd);
}

TEST_F(HttpLimitsTest, ARequestPastItsDeadlineIsAnswered408) {
  const struct {
    const char* name;
    std::string sent;
  } cases[] = {
      {"head never ends", "POST " + std::string(kRankPath) + " HTTP/1.1\r\nHost: x\r\n"},
      {"body shorter than declared", Head("POST", kRankPath, "Content-Length: 100\r\n") + "{\"CMD\""},
      {"chunked body never ends", Head("POST", kRankPath, "Transfer-Encoding: chunked\r\n") + "5\r\n{\"CMD"},
  };
  for (const auto& c : cases) {
    const int fd = Connect(Port());
    ASSERT_TRUE(SendAll(fd, c.sent));
    const HttpResult r = ReadReply(fd);
    EXPECT_EQ(r.status, 408) << c.name;
    EXPECT_EQ(r.body, ErrorJson("request took too long")) << c.name;
    EXPECT_EQ(r.Header("Connection"), "close") << c.name;
    char byte;
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0) << c.name << ": the connection stays open";
    close(fd);
  }
  EXPECT_EQ(Rejected(Rejection::RequestTimeout), 3u);
}

TEST_F(HttpLimitsTest, Http10WithATransferCodingIsRefused) {
  const std::string rank = RankBodyFor(GenerateKeyPair().UserId());
  char size[16];
  std::snprintf(size, sizeof size, "%zx", rank.size());
  const std::string chunked = std::string(size) + "\r\n" + rank + "\r\n0\r\n\r\n";
  const HttpResult refused = Exchange(
      Port(), "POST " + std::string(kRankPath) + " HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, ErrorJson("bad request"));
  // HTTP/1.0 with a length, and HTTP/1.1 chunked, are served.
  EXPECT_EQ(Exchange(Port(), "POST " + std::string(kRankPath) + " HTTP/1.0\r\nContent-Length: " +
                                 std::to_string(rank.size()) + "\r\n\r\n" + rank)
                .status,
            200);
  EXPECT_EQ(Exchange(Port(), Head("POST", kRankPath, "Transfer-Encoding: chunked\r\nConnection: close\r\n") + chunked)
                .status,
            200);
}

// Opens n connections from the given loopback source address; each sends `prefix` if not empty.
std::vector<int> Hold(int port, std::size_t n, const std::string& source, const std::string& prefix) {
  std::vector<int> fds;
  for (std::size_t i = 0; i < n; ++i) {
    const int fd = Connect(port, source);
    if (fd < 0) break;
    if (!prefix.empty()) SendAll(fd, prefix);
    fds.push_back(fd);
  }
  return fds;
}

// True when every connection has been closed by the server (waits up to seconds).
bool AllClosedByServer(const std::vector<int>& fds, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (int fd : fds) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
      char buf[4096];
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;  // closed (or reset)
    }
  }
  return true;
}

void CloseAll(std::vector<int>& fds) {
  for (int fd : fds) close(fd);
  fds.clear();
}

// Deadlines long enough that every held connection is still open while a real client is served,
// however slowly this machine runs the test; short enough that the test ends in seconds.
class HeldConnectionsTest : public HttpLimitsTest {
  void Configure(HttpOptions& h) override {
    h.requestSeconds = 6;
    h.idleSeconds = 8;
  }
};

TEST_F(HeldConnectionsTest, SlowAndIdleConnectionsNeitherBlockOthersNorStay) {
  // Both ends of every connection live in this process.
  constexpr std::size_t kIdle = 2000, kSlow = 300;
  if (RaiseOpenFileLimit() < 2 * (kIdle + kSlow) + 256) {
    GTEST_SKIP() << "the open-file limit cannot be raised to " << 2 * (kIdle + kSlow) + 256;
  }
  std::vector<int> idle = Hold(Port(), kIdle, "127.0.0.2", "");
  std::vector<int> slow = Hold(Port(), kSlow, "127.0.0.3", "P");
  ASSERT_EQ(idle.size(), kIdle);
  ASSERT_EQ(slow.size(), kSlow);
  // One more header byte each, as a slow client would.
  for (int fd : slow) SendAll(fd, "O");
  ASSERT_TRUE(Eventually([&] { return server_->Http().OpenConnections() >= kIdle + kSlow; }));

  // A real client is served while they are all held: a server that gave each connection a
  // thread, or served them in turn, would answer only once deadlines had cut the held ones.
  const KeyPair k = GenerateKeyPair();
  for (int i = 0; i < 20; ++i) {
    const HttpResult r = i % 2 ? Post(Port(), RankBodyFor(k.UserId()))
                               : Post(Port(), SubmitBody(k, "Held", 10 + i, NowMillis() + i));
    EXPECT_EQ(r.status, 200) << i;
  }
  EXPECT_GE(server_->Http().OpenConnections(), kIdle + kSlow) << "served only after held ones went";

  // The slow ones are cut at the request deadline, the idle ones at the idle deadline.
  EXPECT_TRUE(AllClosedByServer(slow, 30)) << "a slow request outlived its deadline";
  EXPECT_TRUE(AllClosedByServer(idle, 30)) << "an idle connection outlived its deadline";
  EXPECT_GE(Rejected(Rejection::RequestTimeout), kSlow);
  CloseAll(slow);
  CloseAll(idle);
  EXPECT_TRUE(Eventually([&] { return server_->Http().OpenConnections() == 0; }));
}

// The backlog of the listening TCP socket on port, as the kernel reports it (sock_diag); -1 when
// the kernel does not tell.
long ListenBacklog(int port) {
  const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return -1;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } ask{};
  ask.header.nlmsg_len = sizeof ask;
  ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  ask.request.sdiag_family = AF_INET;
  ask.request.sdiag_protocol = IPPROTO_TCP;
  ask.request.idiag_states = 1u << 10;  // TCP_LISTEN
  long backlog = -1;
  if (send(fd, &ask, sizeof ask, 0) == static_cast<ssize_t>(sizeof ask)) {
    alignas(nlmsghdr) char buf[32768];
    bool done = false;
    while (!done && backlog < 0) {
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      std::size_t at = 0;
      const auto size = static_cast<std::size_t>(n);
      while (at + sizeof(nlmsghdr) <= size) {
        const auto* h = reinterpret_cast<const nlmsghdr*>(buf + at);
        if (h->nlmsg_len < sizeof(nlmsghdr) || at + h->nlmsg_len > size) break;
        if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
          done = true;
          break;
        }
        const auto* m = reinterpret_cast<const inet_diag_msg*>(buf + at + NLMSG_HDRLEN);
        if (ntohs(m->id.idiag_sport) == port) backlog = m->idiag_wqueue;  // a listener's backlog
        at += NLMSG_ALIGN(h->nlmsg_len);
      }
    }
  }
  close(fd);
  return backlog;
}

TEST_F(HttpLimitsTest, ListensWithALargeBacklog) {
  const long backlog = ListenBacklog(Port());
  if (backlog < 0) GTEST_SKIP() << "the kernel does not report socket details here";
  long somaxconn = 4096;
  std::ifstream("/proc/sys/net/core/somaxconn") >> somaxconn;
  EXPECT_EQ(backlog, std::min(4096L, somaxconn));
  EXPECT_GE(backlog, std::min(1024L, somaxconn));
}

class ConnectionCapTest : public HttpLimitsTest {
  void Configure(HttpOptions& h) override {
    h.maxConnections = 40;
    h.maxConnectionsPerAddress = 10;
    // The held connections stay idle (or inside their request): no deadline may close them
    // while the test counts them, however slowly it runs.
    h.idleSeconds = 120;
    h.requestSeconds = 120;
  }
};

// True when the server has closed the connection (waits up to seconds).
bool ClosedByServer(int fd, double seconds) { return AllClosedByServer({fd}, seconds); }

// True when the connection is still open after a moment (nothing to read, no close).
bool StillOpen(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 200) == 0;
}

TEST_F(ConnectionCapTest, AtACapTheOldestIdleConnectionsMakeRoom) {
  // One address at its cap of idle connections: each newcomer from it closes that address's
  // oldest idle one, not itself.
  std::vector<int> a = Hold(Port(), 10, "127.0.0.4", "");
  ASSERT_TRUE(Eventually([&] { return server_->Http().OpenConnections() == 10; }));
  std::vector<int> more = Hold(Port(), 3, "127.0.0.4", "");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ClosedByServer(a[i], 30)) << "oldest idle " << i;
  for (int fd : more) EXPECT_TRUE(StillOpen(fd)) << "a newcomer was refused";
  for (std::size_t i = 3; i < a.size(); ++i) EXPECT_TRUE(StillOpen(a[i])) << "idle " << i;
  // A client behind the same address (a NAT) is served on a fresh connection.
  const int fd = Connect(Port(), "127.0.0.4");
  ASSERT_TRUE(SendAll(fd, Head("GET", "/healthz", "")));
  EXPECT_EQ(ReadReply(fd).status, 200);
  EXPECT_TRUE(ClosedByServer(a[3], 30)) << "the next oldest made room for it";
  close(fd);
  CloseAll(a);
  CloseAll(more);
  ASSERT_TRUE(Eventually([&] { return server_->Http().OpenConnections() == 0; }));

  // The whole server at its cap: the oldest idle connection of any address goes first.
  std::vector<std::vector<int>> held;
  for (const char* source : {"127.0.0.5", "127.0.0.6", "127.0.0.7", "127.0.0.8"}) {
    held.push_back(Hold(Port(), 10, source, ""));
  }
  ASSERT_TRUE(Eventually([&] { return server_->Http().OpenConnections() == 40; }));
  EXPECT_EQ(Post(Port(), "", "/healthz", "GET").status, 200);
  EXPECT_TRUE(ClosedByServer(held[0][0], 30));
  EXPECT_TRUE(StillOpen(held[0][1]));
  EXPECT_EQ(Rejected(Rejection::TooManyConnections), 0u);
  for (auto& v : held) CloseAll(v);
}

TEST_F(ConnectionCapTest, ConnectionsInsideARequestAreNeverEvicted) {
  // Every connection of an address has a request under way (slow heads): a newcomer from it is
  // refused, and no request is cut.
  std::vector<int> a = Hold(Port(), 10, "127.0.0.4", "P");
  // Open, and each one's first byte read (before that a connection is still waiting: evictable).
  auto allBusy = [&](std::size_t n) {
    return Eventually([&] { return server_->Http().OpenConnections() == n && server_->Http().IdleConnections() == 0; });
  };
  ASSERT_TRUE(allBusy(10));
  std::vector<int> extra = Hold(Port(), 3, "127.0.0.4", "");
  EXPECT_TRUE(AllClosedByServer(extra, 30)) << "an address went past its cap";
  for (int fd : a) EXPECT_TRUE(StillOpen(fd));
  // Another address is still served (room overall).
  EXPECT_EQ(Post(Port(), "", "/healthz", "GET").status, 200);
  ASSERT_TRUE(Eventually([&] { return server_->Http().OpenConnections() == 10; }));
  // The whole server busy: a newcomer from anywhere is refused and counted.
  std::vector<int> b = Hold(Port(), 10, "127.0.0.5", "P");
  std::vector<int> c = Hold(Port(), 10, "127.0.0.6", "P");
  std::vector<int> d = Hold(Port(), 10, "127.0.0.7", "P");
  ASSERT_TRUE(allBusy(40));
  std::vector<int> over = Hold(Port(), 2, "127.0.0.8", "");
  EXPECT_TRUE(AllClosedByServer(over, 30)) << "the server went past its connection cap";
  EXPECT_TRUE(Eventually([&] { return Rejected(Rejection::TooManyConnections) == 5; }));
  // A request under way finishes normally.
  ASSERT_TRUE(SendAll(b[0], "OST /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_EQ(ReadReply(b[0]).status, 405);
  // Closing some makes room again.
  CloseAll(a);
  EXPECT_TRUE(Eventually([&] { return Post(Port(), "", "/healthz", "GET").status == 200; }));
  for (auto* v : {&extra, &b, &c, &d, &over}) CloseAll(*v);
}

}  // namespace
}  // namespace rankd::test
