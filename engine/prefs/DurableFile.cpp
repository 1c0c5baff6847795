#include "engine/prefs/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {
namespace {

std::string Reason(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// Closes on scope exit unless released.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int Release() { return std::exchange(fd, -1); }
};

}  // namespace

IoResult IoResult::Fail(std::string what) { return IoResult{false, std::move(what)}; }

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

IoResult WriteFileSynced(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         mode_t mode) {
  Fd file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode)};
  if (file.fd < 0) return IoResult::Fail(Reason("cannot create " + path.string(), errno));
  if (::fchmod(file.fd, mode) != 0) return IoResult::Fail(Reason("cannot set the mode of " + path.string(), errno));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return IoResult::Fail(Reason("cannot write " + path.string(), errno));
    done += static_cast<size_t>(n);
  }
  if (::fsync(file.fd) != 0) return IoResult::Fail(Reason("cannot sync " + path.string(), errno));
  if (::close(file.Release()) != 0) return IoResult::Fail(Reason("cannot close " + path.string(), errno));
  return {};
}

IoResult SyncFolder(const std::filesystem::path& folder) {
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return IoResult::Fail(Reason("cannot open the folder " + folder.string(), errno));
  if (::fsync(dir.fd) != 0) return IoResult::Fail(Reason("cannot sync the folder " + folder.string(), errno));
  return {};
}

IoResult ReplaceFileDurably(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                            mode_t mode) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  if (IoResult written = WriteFileSynced(temp, bytes, mode); !written) {
    ::unlink(temp.c_str());
    return written;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return IoResult::Fail(Reason("cannot rename " + temp.string() + " over " + path.string(), err));
  }
  return SyncFolder(FolderOf(path));
}

}  // namespace engine
