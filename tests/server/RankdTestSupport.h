#pragma once
// Test helpers for the ranking server: a scratch folder, child processes (the real server
// binary, redis-server on a free loopback port), an in-process HTTP server on an ephemeral port,
// a tiny HTTP client over plain sockets and store factories for the suites that run against
// both stores.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/HttpServer.h"
#include "server/RankService.h"
#include "server/RankStore.h"
#include "ranking/RequestSigning.h"

namespace rankd::test {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

class ChildProcess {
 public:
  // Starts argv[0] (searched in PATH when it has no slash); output goes to logFile.
  ChildProcess(const std::vector<std::string>& argv, const std::string& logFile);
  ~ChildProcess();
  pid_t Pid() const { return pid_; }
  void Signal(int sig);
  // Waits for the exit; returns the exit status, or -signal when killed.
  int Wait();
  bool Running();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Waits (polling, up to timeoutSeconds) until pred holds. The bound is generous: it only ends a
// wait for something that will not happen, and a loaded machine may take many seconds.
bool Eventually(const std::function<bool()>& pred, double timeoutSeconds = 30);

// redis-server on a free loopback port with AOF in a scratch folder; null when not installed.
class RedisServer {
 public:
  static std::unique_ptr<RedisServer> Start();
  int Port() const { return port_; }
  // Kills the server (a store outage).
  void Kill() { process_.reset(); }
  std::string Location(const std::string& key) const {
    return "redis://127.0.0.1:" + std::to_string(port_) + "/" + key;
  }

 private:
  RedisServer() = default;
  ScratchDir dir_;
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
};
bool RedisInstalled();

struct HttpResult {
  int status = 0;  // 0: no answer
  std::string body;
  std::string retryAfter;
  std::string head;  // status line and headers as received
  std::string Header(const std::string& name) const;
};
HttpResult Post(int port, const std::string& body, const std::string& path = kRankPath,
                const std::string& method = "POST");
// A TCP connection to 127.0.0.1:port (from the loopback address source when given); -1 on failure.
int Connect(int port, const std::string& source = "");
// Sends request bytes as they are and reads one reply (Content-Length framed, or up to the
// close); the connection is closed afterwards.
HttpResult Exchange(int port, const std::string& request);
// Reads one reply from an open connection.
HttpResult ReadReply(int fd);
bool SendAll(int fd, std::string_view bytes);

// The store under test, by name: "sqlite" (in a scratch folder) or "redis" (a fresh key prefix on
// a redis-server started for the test). Skips the test when Redis is not installed.
struct StoreUnderTest {
  ScratchDir dir;
  std::unique_ptr<RedisServer> redis;
  std::unique_ptr<RankStore> store;
  std::string location;  // as --store takes it
  // Opens another handle on the same data (a restart, a second instance).
  std::unique_ptr<RankStore> Reopen() const;
};
std::unique_ptr<StoreUnderTest> MakeStore(const std::string& kind);

// An HTTP server in this process, on an ephemeral port, serving a service over a store.
// Small deadlines and limits, so that tests of them run in seconds.
HttpOptions TestHttpOptions();

class LiveServer {
 public:
  LiveServer(RankStore& store, ServiceOptions options, RankService::WallClock clock = {},
             HttpOptions http = TestHttpOptions(), VerifiedRanking* verified = nullptr);
  ~LiveServer();
  int Port() const { return port_; }
  RankService& Service() { return service_; }
  HttpServer& Http() { return http_; }

 private:
  RankService service_;
  HttpServer http_;
  int port_ = -1;
  std::thread thread_;
};

std::int64_t NowMillis();
std::string SubmitBody(const KeyPair& k, const std::string& nick, std::uint32_t time,
                       std::int64_t ts);
std::string RankBodyFor(const std::string& userId);

}  // namespace rankd::test
