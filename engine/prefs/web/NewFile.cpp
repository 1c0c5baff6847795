/*
 * Copies a file to a name that must not exist yet, syncs it, and returns 0 or an errno value.
 */
#include "engine/prefs/NewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace engine {

// No links here: the content is copied to the new name, created exclusively.
int PlaceNewFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  // O_EXCL refuses an existing name, so the unlink at the end can only concern a file created
  // here.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    // Saved before close, which may change errno.
    int err = errno;
    ::close(in);
    return err;
  }
  std::vector<char> buffer(4096);
  int err = 0;
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) err = errno;
      break;
    }
    // A write may take fewer bytes than asked: after 1000 of 4096, the next one starts at byte
    // 1000 with 3096 left.
    for (ssize_t done = 0; done < n && err == 0;) {
      ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno != EINTR) err = errno;
      if (w > 0) done += w;
    }
    if (err) break;
  }
  if (::fsync(out) != 0 && err == 0) err = errno;
  ::close(out);
  ::close(in);
  if (err) ::unlink(to.c_str());
  return err;
}

}  // namespace engine
