#include "engine/prefs/ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

ProfileLock::ProfileLock(const std::filesystem::path& lockFile) {
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    errno_ = errno;
    error_ = "cannot open the lock file " + lockFile.string() + ": " + std::strerror(errno_);
    return;
  }
  // flock: held per open file, so a second store in the same process is refused as well.
  int taken = 0;
  do taken = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (taken != 0 && errno == EINTR);
  if (taken == 0) {
    state_ = State::Held;
    return;
  }
  errno_ = errno;
  ::close(fd_);
  fd_ = -1;
  if (errno_ == EWOULDBLOCK) {
    state_ = State::HeldByAnother;
    return;
  }
  error_ = "cannot lock " + lockFile.string() + ": " + std::strerror(errno_);
}

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

}  // namespace engine
