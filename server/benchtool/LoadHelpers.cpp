#include "server/benchtool/LoadHelpers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "server/HttpServer.h"

namespace rankd::bench {
namespace {

using Clock = std::chrono::steady_clock;

// A connection to 127.0.0.1:port from the loopback address `from` (network order).
int OpenFrom(int port, in_addr_t fromAddress) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = fromAddress;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

in_addr_t Spread(int index, int firstOctet, int perAddress) {
  return htonl((127u << 24) | (static_cast<unsigned>(firstOctet) << 8) |
               static_cast<unsigned>(1 + index / std::max(1, perAddress)));
}

in_addr_t Address(const std::string& text) {
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return htonl(INADDR_LOOPBACK);
  return a.s_addr;
}

bool SendAll(int fd, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads one Content-Length framed reply within `deadline`; its status, 0 when none came.
int ReadStatus(int fd, Clock::time_point deadline, bool& keepAlive) {
  std::string in;
  std::size_t headEnd = std::string::npos;
  std::size_t want = 0;
  char buf[4096];
  for (;;) {
    if (headEnd == std::string::npos) {
      headEnd = in.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        const auto at = in.find("Content-Length: ");
        // A match past headEnd lies in the body and is ignored. With the blank line found at 80
        // and a length of 25, want is 80 + 4 + 25 = 109 bytes.
        want = headEnd + 4 + (at == std::string::npos || at > headEnd ? 0 : std::stoul(in.substr(at + 16)));
        keepAlive = in.find("Connection: close") == std::string::npos || in.find("Connection: close") > headEnd;
      }
    }
    if (headEnd != std::string::npos && in.size() >= want) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return 0;
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return 0;
    in.append(buf, static_cast<std::size_t>(n));
  }
  // In "HTTP/1.1 200" the status digits start at offset 9.
  return in.size() > 12 && in.rfind("HTTP/1.", 0) == 0 ? std::atoi(in.c_str() + 9) : 0;
}

}  // namespace

int ProbeFsync(const std::string& dir, int count) {
  const std::string path = dir + "/fsync-probe";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror("fsync probe");
    return 1;
  }
  std::vector<char> page(4096, 'x');
  std::vector<double> us;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    // Offsets wrap after 256 pages, so the file stays within 1 MiB and later writes overwrite
    // pages that already exist.
    if (pwrite(fd, page.data(), page.size(), static_cast<off_t>(i % 256) * 4096) < 0 || fdatasync(fd) != 0) {
      std::perror("fsync probe");
      close(fd);
      return 1;
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  close(fd);
  unlink(path.c_str());
  std::sort(us.begin(), us.end());
  // Indexes into the sorted samples: 2,000 of them give 1000, 1980 and 1998 for the percentiles
  // and 1999 for the maximum.
  std::printf("FSYNC p50_us=%.0f p99_us=%.0f p999_us=%.0f max_us=%.0f\n", us[us.size() / 2],
              us[us.size() * 99 / 100], us[us.size() * 999 / 1000], us.back());
  return 0;
}

int HoldConnections(const HoldPlan& plan) {
  RaiseOpenFileLimit();
  const int port = plan.port, idle = plan.idle, slow = plan.slow;
  const double seconds = plan.seconds;
  struct Held {
    int fd;
    bool slow;
    int index;
  };
  std::vector<Held> held;
  int failed = 0;
  // A failed connect is stored as -1, so the slot keeps its kind and index and the main loop tries
  // it again on its next pass.
  auto open = [&](bool isSlow, int index) {
    const in_addr_t from =
        plan.source.empty() ? Spread(index, isSlow ? 2 : 1, plan.perAddress) : Address(plan.source);
    const int fd = OpenFrom(port, from);
    if (fd < 0) ++failed;
    // A lone "P" begins a request that the later "a" bytes do not complete.
    if (fd >= 0 && isSlow) send(fd, "P", 1, MSG_NOSIGNAL);
    return fd;
  };
  for (int i = 0; i < idle; ++i) held.push_back({open(false, i), false, i});
  for (int i = 0; i < slow; ++i) held.push_back({open(true, i), true, i});
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  auto nextByte = Clock::now() + std::chrono::seconds(1);
  long reopened = 0;
  std::vector<pollfd> polls;
  while (Clock::now() < end) {
    polls.clear();
    for (const Held& h : held) polls.push_back({h.fd, POLLIN, 0});
    // poll skips negative descriptors and reports no events for them, so polls stays aligned with
    // held by index. The 100 ms cap lets the end time and the byte timer be checked while nothing
    // happens.
    poll(polls.data(), polls.size(), 100);
    for (std::size_t i = 0; i < held.size(); ++i) {
      Held& h = held[i];
      // Anything from the server (a close, a reset, a refusal) ends the connection.
      const bool gone = h.fd < 0 || (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
      if (gone) {
        if (h.fd >= 0) close(h.fd);
        h.fd = open(h.slow, h.index);
        ++reopened;
      }
    }
    if (Clock::now() >= nextByte) {
      for (const Held& h : held) {
        if (h.slow && h.fd >= 0) send(h.fd, "a", 1, MSG_NOSIGNAL);
      }
      // Stepping from the planned time, not from now, keeps the average at one byte a second even
      // when a pass runs late.
      nextByte += std::chrono::seconds(1);
    }
  }
  for (const Held& h : held) {
    if (h.fd >= 0) close(h.fd);
  }
  std::printf("HELD idle=%d slow=%d reopened=%ld failed=%d\n", idle, slow, reopened, failed);
  return 0;
}

int Churn(int port, const std::string& source, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  long opened = 0, failed = 0;
  while (Clock::now() < end) {
    const int fd = OpenFrom(port, Address(source));
    if (fd < 0) {
      ++failed;
      continue;
    }
    ++opened;
    close(fd);
  }
  std::printf("CHURN opened=%ld failed=%ld\n", opened, failed);
  return 0;
}

// Cycles through the bodies, one request at a time. Only replies with status 200 enter the latency
// list; the others count as failed, and the printed requests figure is the sum of both.
int Probe(int port, const std::string& source, const std::string& bodyFile, double seconds) {
  std::vector<std::string> bodies;
  if (FILE* f = std::fopen(bodyFile.c_str(), "r")) {
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
      std::string b(line);
      while (!b.empty() && (b.back() == '\n' || b.back() == '\r')) b.pop_back();
      if (!b.empty()) bodies.push_back(std::move(b));
    }
    std::fclose(f);
  }
  if (bodies.empty()) {
    std::fprintf(stderr, "probe: no bodies in %s\n", bodyFile.c_str());
    return 1;
  }
  std::vector<double> us;
  long failed = 0;
  int fd = -1;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  for (std::size_t i = 0; Clock::now() < end; ++i) {
    const std::string& body = bodies[i % bodies.size()];
    const std::string request = std::string("POST ") + kRankPath +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json; "
                                "charset=utf-8\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    // Taken before the connect and any retry, so a latency includes the time spent reconnecting.
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(10);
    int status = 0;
    bool keep = false;
    // A kept-alive connection the server closed meanwhile is not a failure: the next one is.
    for (int attempt = 0; attempt < 2 && status == 0 && Clock::now() < deadline; ++attempt) {
      if (fd < 0) fd = OpenFrom(port, Address(source));
      if (fd >= 0 && SendAll(fd, request)) status = ReadStatus(fd, deadline, keep);
      // Dropping the connection here makes the next attempt or request open a new one. Only status
      // 0, meaning no reply, is retried; a 500 ends the loop and counts as failed.
      if (status == 0 || !keep) {
        if (fd >= 0) close(fd);
        fd = -1;
      }
    }
    if (status != 200) {
      ++failed;
      continue;
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  if (fd >= 0) close(fd);
  std::sort(us.begin(), us.end());
  // Rounds down to a sample that exists: with 101 samples the median is index 50. An empty list
  // gives 0.
  const auto at = [&](double q) { return us.empty() ? 0.0 : us[static_cast<std::size_t>(q * (us.size() - 1))]; };
  std::printf("PROBE requests=%zu failed=%ld p50_us=%.0f p99_us=%.0f\n", us.size() + failed, failed,
              at(0.5), at(0.99));
  return 0;
}

}  // namespace rankd::bench
