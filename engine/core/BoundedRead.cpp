/*
 * Reads a file in chunks through one descriptor, so the type and size checks apply to the very
 * file that is read, even if the path changes meanwhile. The size is tested twice: once from fstat
 * before memory is reserved, and again for each chunk as the file may grow. When a check or a read
 * fails, `out` is left empty.
 */
#include "engine/core/BoundedRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

// Closes the descriptor on every return path; -1, from a failed open, is skipped.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::string Reason(const std::string& what, int err) { return what + ": " + std::strerror(err); }

}  // namespace

ReadStatus ReadBoundedFile(const std::filesystem::path& path, std::size_t maxBytes,
                           std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  // Non-blocking, so that opening a FIFO without a writer returns at once; no controlling tty.
  Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) {
    // Missing leaves `error` as the caller passed it.
    if (errno == ENOENT) return ReadStatus::Missing;
    error = Reason("cannot open " + path.string(), errno);
    return ReadStatus::Failed;
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    error = Reason("cannot inspect " + path.string(), errno);
    return ReadStatus::Failed;
  }
  if (!S_ISREG(info.st_mode)) {
    error = path.string() + " is not a regular file";
    return ReadStatus::Failed;
  }
  const auto tooLarge = [&] {
    error = path.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
    return ReadStatus::Failed;
  };
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge();
  const int flags = ::fcntl(file.fd, F_GETFL);
  if (flags >= 0) ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);
  // The size may change while we read: read until the end, never past the cap.
  out.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t chunk[16384];
  while (true) {
    ssize_t n = ::read(file.fd, chunk, sizeof chunk);
    // A signal interrupted the read before any data came, so it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = Reason("cannot read " + path.string(), errno);
      out.clear();
      return ReadStatus::Failed;
    }
    if (n == 0) return ReadStatus::Ok;
    // Tested before appending, so `out` never exceeds the cap. With maxBytes 4096, a chunk of 4096
    // bytes is accepted, and one more byte fails.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      out.clear();
      return tooLarge();
    }
    out.insert(out.end(), chunk, chunk + n);
  }
}

}  // namespace engine
