#pragma once
// The HTTP side of the ranking server, event-driven (Boost.Beast over Asio): a few I/O threads
// serve every connection, so slow or idle clients cost a little memory, not a thread. POST
// "/reefDash/reefDash.php" goes to RankService, GET /healthz answers load balancers, /metrics
// answers operators on the admin address (or to the admin token), everything else gets a JSON
// refusal. Every limit below bounds what one client can make the
// server hold: header and body bytes, time for a request to arrive, idle time, connections.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "server/RankService.h"

namespace rankd {

inline constexpr const char* kRankPath = "/reefDash/reefDash.php";

struct HttpOptions {
  std::string host = "127.0.0.1";
  int port = 8642;  // 0: any free port (tests)
  // I/O threads; 0: one per core this process may run on (its affinity mask: taskset, a
  // container's cpuset), less two left to the store's writer and its checkpoints; 1 to 4.
  int threads = 0;
  std::size_t maxHeaderBytes = 8 * 1024;
  std::size_t maxBodyBytes = 1024;  // counted after de-chunking
  double requestSeconds = 10;       // from a request's first byte to its last, and for the reply
  double idleSeconds = 5;           // a kept-alive connection waiting for its next request
  std::size_t maxConnections = 10000;
  std::size_t maxConnectionsPerAddress = 256;
  int backlog = 4096;
  // Operators' address: /healthz and /metrics, outside the connection caps. adminPort -1: the
  // public port + 1 (any free port when that is 0); -2: no admin address.
  std::string adminHost = "127.0.0.1";
  int adminPort = -1;
  // When set, /metrics is also served on the public address to "Authorization: Bearer TOKEN",
  // counted against the address rate limit like any request. Never logged.
  std::string adminToken;
  // Answers every POST with a fixed reply without parsing it (the throughput ceiling).
  bool fixedReply = false;
  // Origins (scheme://host[:port], exactly) whose pages may call the server from a browser:
  // their requests get CORS headers, and their preflights (OPTIONS) are answered.
  std::vector<std::string> allowOrigins;
};

class HttpServer {
 public:
  // service may be null only with fixedReply.
  HttpServer(RankService* service, HttpOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the address (and the admin address) and listens; returns the port or -1 when it
  // cannot.
  int Bind();
  // The admin address's port once bound; -1 without one.
  int AdminPort() const;
  int Threads() const;
  // Serves on the I/O threads until Stop(); returns false when the server could not run.
  bool Run();
  // Stops accepting, closes idle connections, lets in-flight requests finish (bounded by
  // requestSeconds); safe from any thread.
  void Stop();

  // Connections open now (tests, metrics), and those of them waiting for a request (evictable).
  std::size_t OpenConnections() const;
  std::size_t IdleConnections() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Raises this process's open-file limit to its hard limit; returns the soft limit in force.
std::size_t RaiseOpenFileLimit();

}  // namespace rankd
