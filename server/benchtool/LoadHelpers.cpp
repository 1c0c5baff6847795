/*
 * Two load tools that print one result line each. ProbeFsync times single-page writes followed by
 * fdatasync and reports percentiles of the sorted times. HoldConnections opens its sockets through
 * Open, then loops on poll until the time is up, replacing connections the server ended and
 * feeding the slow ones a byte a second.
 */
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

int Open(int port, int index, int firstOctet) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  // Idle and slow connections differ in the second octet, and each 200 share an address:
  // firstOctet 1 with index 450 gives 127.1.0.3. The source port stays 0, so the kernel picks one.
  from.sin_addr.s_addr = htonl((127u << 24) | (static_cast<unsigned>(firstOctet) << 8) |
                               static_cast<unsigned>(1 + index / 200));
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
    // The offset wraps after 256 pages, so the file never grows beyond 1 MiB however large count
    // is.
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
  // Indexes into the sorted times: with 2000 samples p50 is element 1000, p99 is 1980 and p999 is
  // 1998.
  std::printf("FSYNC p50_us=%.0f p99_us=%.0f p999_us=%.0f max_us=%.0f\n", us[us.size() / 2],
              us[us.size() * 99 / 100], us[us.size() * 999 / 1000], us.back());
  return 0;
}

int HoldConnections(int port, int idle, int slow, double seconds) {
  RaiseOpenFileLimit();
  struct Held {
    int fd;
    bool slow;
    int index;
  };
  std::vector<Held> held;
  int failed = 0;
  auto open = [&](bool isSlow, int index) {
    const int fd = Open(port, index, isSlow ? 2 : 1);
    if (fd < 0) ++failed;
    // MSG_NOSIGNAL turns a send to a closed peer into an error; without it SIGPIPE would end the
    // tool.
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
    // Failed connections stay in the list as -1, which poll ignores, so polls[i] always belongs to
    // held[i].
    for (const Held& h : held) polls.push_back({h.fd, POLLIN, 0});
    // The 100 ms limit keeps the byte timer and the end time checked when no socket has news.
    poll(polls.data(), polls.size(), 100);
    for (std::size_t i = 0; i < held.size(); ++i) {
      Held& h = held[i];
      // Anything from the server (a close, a reset, a refusal) ends the connection.
      const bool gone = h.fd < 0 || (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
      if (gone) {
        if (h.fd >= 0) close(h.fd);
        h.fd = open(h.slow, h.index);
        // Counts attempts: a reopening that fails raises failed as well and is tried again next
        // round.
        ++reopened;
      }
    }
    if (Clock::now() >= nextByte) {
      for (const Held& h : held) {
        if (h.slow && h.fd >= 0) send(h.fd, "a", 1, MSG_NOSIGNAL);
      }
      nextByte += std::chrono::seconds(1);
    }
  }
  for (const Held& h : held) {
    if (h.fd >= 0) close(h.fd);
  }
  std::printf("HELD idle=%d slow=%d reopened=%ld failed=%d\n", idle, slow, reopened, failed);
  return 0;
}

}  // namespace rankd::bench
