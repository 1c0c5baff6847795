#include "RankdTestSupport.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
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

extern char** environ;

namespace rankd::test {

ScratchDir::ScratchDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("rankd-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& logFile) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) pid_ = -1;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
}

void ChildProcess::Signal(int sig) {
  if (pid_ > 0 && !reaped_) ::kill(pid_, sig);
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  if (!reaped_) {
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return -1;
}

bool ChildProcess::Running() {
  if (pid_ <= 0 || reaped_) return false;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    reaped_ = true;
    return false;
  }
  return true;
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  close(fd);
  return port;
}

bool Eventually(const std::function<bool()>& pred, double timeoutSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return pred();
}

bool RedisInstalled() {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "";
  std::size_t start = 0;
  while (start <= p.size()) {
    const auto end = p.find(':', start);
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
    std::unique_ptr<RedisServer> r(new RedisServer());
    r->port_ = FreePort();
    r->process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"redis-server", "--port", std::to_string(r->port_), "--bind",
                                 "127.0.0.1", "--save", "", "--appendonly", "yes", "--appendfsync",
                                 "always", "--dir", r->dir_.Path().string(), "--daemonize", "no"},
        r->dir_ / "redis.log");
    const int port = r->port_;
    auto* proc = r->process_.get();
    const bool up = Eventually(
        [&] {
          if (!proc->Running()) return true;
          redisContext* c = redisConnect("127.0.0.1", port);
          bool ok = false;
          if (c && !c->err) {
            auto* reply = static_cast<redisReply*>(redisCommand(c, "PING"));
            ok = reply && reply->type == REDIS_REPLY_STATUS;
            if (reply) freeReplyObject(reply);
          }
          if (c) redisFree(c);
          return ok;
        },
        10);
    if (up && proc->Running()) return r;
  }
  return nullptr;
}

HttpResult Post(int port, const std::string& body, const std::string& path,
                const std::string& method) {
  httplib::Client cli("127.0.0.1", port);
  cli.set_connection_timeout(5, 0);
  cli.set_read_timeout(10, 0);
  httplib::Result res = method == "POST"  ? cli.Post(path, body, "application/json; charset=utf-8")
                        : method == "GET" ? cli.Get(path)
                        : method == "PUT" ? cli.Put(path, body, "application/json")
                                          : cli.Delete(path);
  HttpResult out;
  if (!res) return out;
  out.status = res->status;
  out.body = res->body;
  out.retryAfter = res->get_header_value("Retry-After");
  return out;
}

std::unique_ptr<RankStore> StoreUnderTest::Reopen() const {
  std::string error;
  auto parsed = ParseStoreLocation(location, "", &error);
  return OpenStore(*parsed);
}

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

LiveServer::LiveServer(RankStore& store, ServiceOptions options, RankService::WallClock clock)
    : service_(store, options, std::move(clock)), http_(&service_, [] {
        HttpOptions o;
        o.port = 0;
        o.threads = 16;
        return o;
      }()) {
  port_ = http_.Bind();
  thread_ = std::thread([this] { http_.Run(); });
  const int port = port_;
  Eventually([port] { return Post(port, "", "/healthz", "GET").status == 200; });
}

LiveServer::~LiveServer() {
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
  return SignedRequestBody(k, "100", nick, std::to_string(time), ts);
}

std::string RankBodyFor(const std::string& userId) {
  return RequestBody({{"CMD", "101"}, {"userId", userId}});
}

}  // namespace rankd::test
