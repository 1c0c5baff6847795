#pragma once
// Servers for the online tests, all on free loopback ports: a small HTTP server that misbehaves
// on purpose (error status, reset, silence, a huge reply, a reply that is not JSON, one that
// trickles a byte per second), and the real ranking server started as a child process.
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace onlinetest {

inline constexpr const char* kRankPath = "/reefDash/reefDash.php";

class MisbehavingServer {
 public:
  enum class Mode {
    Json,        // 200 {"result":1}, keep-alive
    ResultZero,  // 200 {"result":0}
    NotJson,     // 200 with an HTML page
    Status500,   // 500 with a JSON error body
    Conflict,    // 409 {"error":"replay already uploaded"}: a refusal for good
    Busy,        // 409 {"error":"another replay of this player is being verified"}: later
    Reset,       // reads the request, then resets the connection
    Silent,      // reads the request and never answers
    Huge,        // 200 with 5 MB of body, no length given (ends at close)
    Trickle,     // 200, Content-Length 64, then one byte per second
  };

  explicit MisbehavingServer(Mode mode);
  ~MisbehavingServer();
  MisbehavingServer(const MisbehavingServer&) = delete;
  MisbehavingServer& operator=(const MisbehavingServer&) = delete;

  void SetMode(Mode mode) { mode_.store(mode); }
  int Port() const { return port_; }
  std::string Url() const;
  int Connections() const { return connections_.load(); }
  int Requests() const { return requests_.load(); }
  // Connections open right now.
  int Open() const { return open_.load(); }
  std::string LastBody() const;

 private:
  void Run();
  int listen_ = -1;
  int port_ = 0;
  std::atomic<Mode> mode_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> requests_{0};
  std::atomic<int> open_{0};
  mutable std::mutex mutex_;
  std::string lastBody_;
  std::thread thread_;
};

// reefdash-rankd on a free port with its SQLite store in a scratch folder; stopped (SIGTERM) at
// the end. Ready() is false when it did not come up within 15 s. `extra` are more options.
class RankdServer {
 public:
  explicit RankdServer(const std::vector<std::string>& extra = {});
  ~RankdServer();
  RankdServer(const RankdServer&) = delete;
  RankdServer& operator=(const RankdServer&) = delete;
  bool Ready() const { return port_ > 0; }
  int Port() const { return port_; }
  std::string Url() const;
  std::string Log() const;

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};


}  // namespace onlinetest
