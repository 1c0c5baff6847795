/*
 * Supplies what the ranking server's tests run against: scratch folders, child processes, a Redis
 * server, an in-process HTTP server and a blocking HTTP client. Objects own their processes,
 * threads and folders and release them in their destructors. Post builds a request and passes it
 * to Exchange, which connects, sends, reads one reply and closes; a test that keeps its own
 * connection calls Connect, SendAll and ReadReply in that order. Eventually is the shared wait for
 * a server to come up.
 */
#include "RankdTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <random>

#include "server/StoreFactory.h"
#include "tests/support/FreePort.h"

extern char** environ;

namespace rankd::test {

// The process id and a random number keep test processes that run at the same time out of each
// other's folders.
ScratchDir::ScratchDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("rankd-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overload ignores a failed removal instead of throwing out of a destructor.
  std::filesystem::remove_all(path_, ec);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& logFile) {
  std::vector<char*> args;
  // The pointers borrow from argv, which outlives the spawn call; the list must end with a null
  // pointer.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Runs after descriptor 1 is opened on the log, so errors and output share one file and one
  // append position.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With pid_ at -1, Signal and the destructor do nothing, Wait returns -1 and Running returns
  // false.
  if (rc != 0) pid_ = -1;
}

ChildProcess::~ChildProcess() {
  // SIGKILL cannot be caught, so the Wait that follows ends, and it reaps the child so that no
  // zombie is left.
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
}

void ChildProcess::Signal(int sig) {
  // Once the child is reaped the system may give its pid to another process, so no signal is sent
  // after that.
  if (pid_ > 0 && !reaped_) ::kill(pid_, sig);
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  if (!reaped_) {
    // A signal handled by the test process can interrupt waitpid; the wait is then simply
    // repeated.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }
  // An exit with status 3 gives 3, a death by SIGKILL gives -9.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return -1;
}

bool ChildProcess::Running() {
  if (pid_ <= 0 || reaped_) return false;
  int status = 0;
  // WNOHANG returns 0 while the child still runs. If it has ended, this call reaps it, and reaped_
  // must record that so the pid is not used again.
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    reaped_ = true;
    return false;
  }
  return true;
}

bool Eventually(const std::function<bool()>& pred, double timeoutSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look after the deadline, for a condition that came true during the final sleep. The
  // time is checked only between calls, so a slow pred can overrun the limit.
  return pred();
}

bool RedisInstalled() {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "";
  std::size_t start = 0;
  while (start <= p.size()) {
    const auto end = p.find(':', start);
    // Cuts PATH at the colons: "/usr/bin:/bin" gives characters 0 to 7, then everything from 9 on.
    // Empty entries are skipped.
    const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/redis-server").c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

std::unique_ptr<RedisServer> RedisServer::Start() {
  if (!RedisInstalled()) return nullptr;
  for (int attempt = 0; attempt < 5; ++attempt) {
    // The constructor is private, so make_unique cannot call it. A failed attempt is destroyed at
    // the end of its round, process first and then its folder, because dir_ is declared before
    // process_.
    std::unique_ptr<RedisServer> r(new RedisServer());
    r->port_ = reef::test::FreePort();
    r->process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"redis-server", "--port", std::to_string(r->port_), "--bind",
                                 "127.0.0.1", "--save", "", "--appendonly", "yes", "--appendfsync",
                                 "always", "--dir", r->dir_.Path().string(), "--daemonize", "no"},
        r->dir_ / "redis.log");
    const int port = r->port_;
    auto* proc = r->process_.get();
    // The port was free a moment ago; another test's server may have taken it since. Only an
    // answer from the process started here counts.
    const std::string mine = "process_id:" + std::to_string(proc->Pid()) + "\r\n";
    const bool up = Eventually([&] {
      // A server that died, for example because its port was taken, ends the wait at once; the
      // Running check after the wait then leads to the next attempt.
      if (!proc->Running()) return true;
      const timeval wait{2, 0};
      redisContext* c = redisConnectWithTimeout("127.0.0.1", port, wait);
      bool ok = false;
      if (c && !c->err && redisSetTimeout(c, wait) == REDIS_OK) {
        auto* reply = static_cast<redisReply*>(redisCommand(c, "INFO server"));
        // The line end in the searched text matters: without it, process 123 would also match an
        // answer from process 1234.
        ok = reply && reply->type == REDIS_REPLY_STRING &&
             std::string_view(reply->str, reply->len).find(mine) != std::string_view::npos;
        if (reply) freeReplyObject(reply);
      }
      if (c) redisFree(c);
      return ok;
    });
    if (up && proc->Running()) return r;
  }
  return nullptr;
}

std::string HttpResult::Header(const std::string& name) const {
  // Starts at the first line end, which skips the status line. Names match without regard to case,
  // the first match wins, and a missing header gives an empty string.
  std::size_t at = head.find("\r\n");
  while (at != std::string::npos && at + 2 < head.size()) {
    const std::size_t end = head.find("\r\n", at + 2);
    const std::string line = head.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
    const auto colon = line.find(':');
    // The lengths are compared first, so std::equal cannot read past the end of the line.
    if (colon != std::string::npos && colon == name.size() &&
        std::equal(name.begin(), name.end(), line.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      std::size_t v = colon + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      return line.substr(v);
    }
    at = end;
  }
  return "";
}

int Connect(int port, const std::string& source) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (!source.empty()) {
    // The port stays 0, so the system picks one; only the address that the server sees as the
    // client's is chosen here.
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      close(fd);
      return -1;
    }
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  // Ten seconds without progress fail a read or a write, so a silent server cannot hang the test.
  timeval timeout{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  return fd;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the test process.
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

HttpResult ReadReply(int fd) {
  // The head byte by byte, then exactly the body: a pipelined next reply stays in the socket.
  HttpResult out;
  std::string head;
  char c = 0;
  while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
    // A close or a timeout before the blank line returns the empty result, whose status is 0.
    if (recv(fd, &c, 1, 0) != 1) return out;
    head.push_back(c);
  }
  out.head = head.substr(0, head.size() - 4);
  // In "HTTP/1.1 200 OK" the code takes up characters 9 to 11, so at least 12 are needed.
  if (out.head.rfind("HTTP/1.", 0) == 0 && out.head.size() >= 12) out.status = std::stoi(out.head.substr(9, 3));
  const std::string length = out.Header("Content-Length");
  // Without a Content-Length the body runs until the peer closes. With one, each read asks for no
  // more than what is left of it.
  const std::size_t want = length.empty() ? std::string::npos : std::stoull(length);
  char buf[16384];
  while (out.body.size() < want) {
    const std::size_t ask = std::min(sizeof buf, want == std::string::npos ? sizeof buf : want - out.body.size());
    const ssize_t n = recv(fd, buf, ask, 0);
    if (n <= 0) break;
    out.body.append(buf, static_cast<std::size_t>(n));
  }
  out.retryAfter = out.Header("Retry-After");
  return out;
}

HttpResult Exchange(int port, const std::string& request) {
  const int fd = Connect(port);
  if (fd < 0) return {};
  HttpResult out;
  if (SendAll(fd, request)) out = ReadReply(fd);
  close(fd);
  return out;
}

HttpResult Post(int port, const std::string& body, const std::string& path,
                const std::string& method) {
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  // A GET without a body sends no content headers, while an empty POST still declares a length of
  // 0.
  if (method != "GET" || !body.empty()) {
    request += "Content-Type: application/json; charset=utf-8\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n";
  }
  request += "\r\n" + body;
  return Exchange(port, request);
}

// Builds the handle from location alone; MakeStore opens the first handle the same way, so both
// reach the same data.
std::unique_ptr<RankStore> StoreUnderTest::Reopen() const {
  std::string error;
  auto parsed = ParseStoreLocation(location, "", &error);
  return OpenStore(*parsed);
}

// Returns null when Redis cannot be started. Any kind other than "redis" gives SQLite.
std::unique_ptr<StoreUnderTest> MakeStore(const std::string& kind) {
  auto s = std::make_unique<StoreUnderTest>();
  if (kind == "redis") {
    s->redis = RedisServer::Start();
    if (!s->redis) return nullptr;
    s->location = s->redis->Location("t");
  } else {
    s->location = "sqlite:" + (s->dir / "rank.db");
  }
  s->store = s->Reopen();
  return s;
}

HttpOptions TestHttpOptions() {
  HttpOptions o;
  // Port 0 lets the system choose a free port; LiveServer takes the actual one from Bind.
  o.port = 0;
  o.threads = 2;
  return o;
}

LiveServer::LiveServer(RankStore& store, ServiceOptions options, RankService::WallClock clock,
                       HttpOptions http, VerifiedRanking* verified)
    : service_(store, options, std::move(clock), verified), http_(&service_, std::move(http)) {
  // Binding comes before the thread starts, so the port is known by the time Run serves it.
  // service_ is declared before http_, which holds a pointer to it, and so outlives it.
  port_ = http_.Bind();
  thread_ = std::thread([this] { http_.Run(); });
  const int port = port_;
  Eventually([port] { return Post(port, "", "/healthz", "GET").status == 200; });
}

LiveServer::~LiveServer() {
  // Stop has to come first, because the join waits for Run to return.
  http_.Stop();
  if (thread_.joinable()) thread_.join();
}

std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string SubmitBody(const KeyPair& k, const std::string& nick, std::uint32_t time,
                       std::int64_t ts) {
  // The time is passed as decimal text, and the caller supplies the timestamp, so a test controls
  // both.
  return SignedRequestBody(k, "100", nick, std::to_string(time), ts);
}

std::string RankBodyFor(const std::string& userId) {
  return RequestBody({{"CMD", "101"}, {"userId", userId}});
}

}  // namespace rankd::test
