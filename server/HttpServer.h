#pragma once
// The HTTP side of the ranking server (cpp-httplib): POST "/reefDash/reefDash.php" to
// RankService, GET /healthz and /metrics, JSON errors for every other path, method or oversize
// body. Each connection holds a pool thread while it is open, so the pool is sized above the
// expected concurrent connections and idle keep-alive connections are closed quickly.
#include <memory>
#include <string>

#include "server/RankService.h"

namespace httplib {
class Server;
}

namespace rankd {

inline constexpr const char* kRankPath = "/reefDash/reefDash.php";

struct HttpOptions {
  std::string host = "127.0.0.1";
  int port = 8642;  // 0: any free port (tests)
  int threads = 256;
  std::size_t maxBodyBytes = 1024;
  int readTimeoutSeconds = 5;
  int writeTimeoutSeconds = 5;
  int keepAliveSeconds = 5;
  // Answers every POST with a fixed reply without parsing it (the throughput ceiling).
  bool fixedReply = false;
};

class HttpServer {
 public:
  // service may be null only with fixedReply.
  HttpServer(RankService* service, HttpOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the address; returns the port or -1 when it cannot bind.
  int Bind();
  // Serves until Stop(); returns false when the server could not run.
  bool Run();
  // Stops accepting, lets in-flight requests finish; safe from any thread.
  void Stop();

 private:
  void Install();

  RankService* service_;
  HttpOptions options_;
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace rankd
