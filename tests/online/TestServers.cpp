/*
 * Gives the online tests two HTTP servers on loopback, one faked inside the test process and one
 * real child process. The fake runs a single thread that polls its sockets, cuts complete requests
 * out of the incoming bytes and queues the reply the current mode asks for. That thread owns the
 * connections; the test thread sees it through atomics and one mutex-guarded string. The real
 * server is spawned with output sent to a log file, and its constructor waits until a port number
 * can be read from a file. Both destructors stop their server before releasing what it uses.
 */
#include "TestServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

// POSIX leaves this declaration to the program; it is passed on so that the child inherits the
// test's environment.
extern char** environ;

namespace onlinetest {
namespace {

using Clock = std::chrono::steady_clock;

// One accepted connection. Run's thread alone touches it, so it needs no lock. `in` holds bytes
// not yet taken as a request, and `out` from `sent` onwards is what the socket has still to
// accept.
struct Conn {
  int fd = -1;
  std::string in;
  std::string out;
  std::size_t sent = 0;
  bool closeAfter = false;
  bool silent = false;
  int trickleLeft = 0;
  Clock::time_point nextTrickle{};
};

// The length is counted from the body, 12 for {"result":1}, so the client knows where the reply
// ends and can keep the connection.
std::string Response(int status, const char* reason, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The length of the first complete request in `in` (0: not complete yet), its body in `body`.
std::size_t CompleteRequest(const std::string& in, std::string& body) {
  const auto end = in.find("\r\n\r\n");
  if (end == std::string::npos) return 0;
  std::string head = in.substr(0, end);
  // Header names are case-insensitive, so the search runs on a lowercased copy; the body is later
  // cut from the untouched input.
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  std::size_t length = 0;
  // 15 is the length of "content-length:", and strtoul skips the space after it. Without the
  // header the body counts as empty.
  if (auto p = head.find("content-length:"); p != std::string::npos)
    length = std::strtoul(head.c_str() + p + 15, nullptr, 10);
  // With 100 bytes of head and a length of 20 the request takes 124 bytes; anything beyond that
  // belongs to the next request and stays in the buffer.
  const std::size_t total = end + 4 + length;
  if (in.size() < total) return 0;
  body = in.substr(end + 4, length);
  return total;
}

}  // namespace

MisbehavingServer::MisbehavingServer(Mode mode) : mode_(mode) {
  // Non-blocking, so that Run can accept until nothing is waiting; close-on-exec, so that a
  // spawned ranking server does not inherit the socket.
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is still 0, which lets the kernel choose a free one; getsockname then reads
  // it back. If a step fails, port_ stays 0.
  if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(listen_, 64) == 0 &&
      getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Run(); });
}

MisbehavingServer::~MisbehavingServer() {
  // Run may be polling the listening socket, so it must have ended before the socket is closed.
  // The poll timeout keeps the wait for an idle loop to about 20 ms.
  stop_.store(true);
  thread_.join();
  close(listen_);
}

std::string MisbehavingServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_) + kRankPath; }

std::string MisbehavingServer::LastBody() const {
  std::lock_guard lock(mutex_);
  return lastBody_;
}

void MisbehavingServer::Run() {
  std::vector<Conn> conns;
  auto drop = [&](std::size_t i, bool reset) {
    if (reset) {
      // Lingering with a timeout of zero makes close send a reset instead of an orderly end.
      linger l{1, 0};
      setsockopt(conns[i].fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    close(conns[i].fd);
    // Later connections move down one place, so the loop below continues with the same index after
    // a drop.
    conns.erase(conns.begin() + static_cast<std::ptrdiff_t>(i));
    open_.fetch_sub(1);
  };
  while (!stop_.load()) {
    std::vector<pollfd> fds{{listen_, POLLIN, 0}};
    // Writability is asked for only while reply bytes are pending; an idle socket is nearly always
    // writable and would make poll return at once.
    for (const Conn& c : conns)
      fds.push_back({c.fd, static_cast<short>(POLLIN | (c.sent < c.out.size() ? POLLOUT : 0)), 0});
    // The timeout lets the loop notice stop_ and the next trickled byte without any traffic.
    poll(fds.data(), fds.size(), 20);
    for (;;) {
      const int fd = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) break;
      conns.push_back(Conn{fd});
      connections_.fetch_add(1);
      open_.fetch_add(1);
    }
    const auto now = Clock::now();
    for (std::size_t i = 0; i < conns.size();) {
      Conn& c = conns[i];
      char buf[4096];
      bool closed = false;
      for (;;) {
        const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
        if (n > 0) {
          // A silent connection is still read, its bytes thrown away, so that the client's close
          // is noticed.
          if (!c.silent) c.in.append(buf, static_cast<std::size_t>(n));
          continue;
        }
        if (n == 0) closed = true;
        break;
      }
      if (closed) {
        drop(i, false);
        continue;
      }
      std::string body;
      bool reset = false;
      // One read may bring several requests; they are answered in order until one silences or
      // resets the connection.
      while (!c.silent && !reset) {
        const std::size_t used = CompleteRequest(c.in, body);
        if (used == 0) break;
        c.in.erase(0, used);
        requests_.fetch_add(1);
        {
          // Stored before the reply goes out, so a test that has received the reply finds this
          // body.
          std::lock_guard lock(mutex_);
          lastBody_ = body;
        }
        // Read for each request, so SetMode also takes effect on connections that are already
        // open.
        switch (mode_.load()) {
          case Mode::Json: c.out += Response(200, "OK", R"({"result":1})"); break;
          case Mode::ResultZero: c.out += Response(200, "OK", R"({"result":0})"); break;
          case Mode::NotJson: c.out += Response(200, "OK", "<html><body>Service Unavailable</body></html>"); break;
          case Mode::Status500: c.out += Response(500, "Internal Server Error", R"({"result":0,"error":"boom"})"); break;
          case Mode::Conflict:
            c.out += Response(409, "Conflict", R"({"result":0,"error":"replay already uploaded"})");
            break;
          case Mode::Busy:
            c.out += Response(409, "Conflict", R"({"result":0,"error":"another replay of this player is being verified"})");
            break;
          case Mode::Reset: reset = true; break;
          case Mode::Silent: c.silent = true; break;
          case Mode::Huge:
            c.out += "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
            c.out += std::string(5 << 20, 'x');
            c.closeAfter = true;
            break;
          case Mode::Trickle:
            c.out += "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n";
            c.trickleLeft = 64;
            // The first byte is due at once and the 64th 63 seconds later.
            c.nextTrickle = now;
            break;
        }
      }
      if (reset) {
        drop(i, true);
        continue;
      }
      if (c.trickleLeft > 0 && now >= c.nextTrickle) {
        c.out += ' ';
        --c.trickleLeft;
        c.nextTrickle = now + std::chrono::seconds(1);
      }
      while (c.sent < c.out.size()) {
        // A full socket buffer ends the loop and the next pass resumes at `sent`. MSG_NOSIGNAL
        // keeps a vanished client from killing the test process with SIGPIPE.
        const ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        c.sent += static_cast<std::size_t>(n);
      }
      if (c.sent == c.out.size()) {
        c.out.clear();
        c.sent = 0;
        if (c.closeAfter) {
          drop(i, false);
          continue;
        }
      }
      ++i;
    }
  }
  while (!conns.empty()) drop(conns.size() - 1, false);
}

RankdServer::RankdServer(const std::vector<std::string>& extra) {
  std::random_device rd;
  dir_ = std::filesystem::temp_directory_path() / ("reef-online-rankd-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
  const char* binDir = std::getenv("REEF_BIN_DIR");
  const std::string binary = std::string(binDir ? binDir : ".") + "/reefdash-rankd";
  const std::string portFile = (dir_ / "port").string();
  const std::string logFile = (dir_ / "rankd.log").string();
  std::vector<std::string> argv{binary, "--listen", "127.0.0.1:0", "--data-dir", (dir_ / "data").string(),
                                "--port-file", portFile, "--threads", "16"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  std::vector<char*> args;
  // These pointers lead into argv's strings, so argv must not change from here until the spawn.
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Standard error joins the log through descriptor 1, which therefore has to be opened first.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  const auto deadline = Clock::now() + std::chrono::seconds(60);  // generous: a loaded machine starts slowly
  while (pid_ > 0 && Clock::now() < deadline) {
    int status = 0;
    // A child that exits early is reaped here, and clearing pid_ keeps the destructor from
    // signalling a process id that may since have been reused.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::ifstream in(portFile);
    int port = 0;
    // A missing or still empty file fails this read, and the loop tries again after a short sleep.
    if (in >> port && port > 0) {
      port_ = port;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

RankdServer::~RankdServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (waitpid(pid_, &status, WNOHANG) == 0 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // If the loop above already reaped the child, this call returns -1 and the kill is skipped; 0
    // means it is still running after ten seconds.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  std::error_code ec;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(dir_, ec);
}

std::string RankdServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_) + kRankPath; }

std::string RankdServer::Log() const {
  std::ifstream in(dir_ / "rankd.log");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace onlinetest
