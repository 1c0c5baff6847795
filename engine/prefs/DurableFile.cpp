/*
 * Replaces files and creates folders so that the result survives a crash or power loss. New
 * content goes to a temporary file beside the target, is synced, and is renamed over it; syncing
 * the folder then makes the new name last. Each step returns an IoResult with the system's reason,
 * and the callers stop at the first failure. The temporary-name counter and the folder-sync
 * observer are shared between threads, so both are atomic.
 */
#include "engine/prefs/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace engine {
namespace {

std::string Reason(const std::string& what, int err) { return what + ": " + std::strerror(err); }
IoResult Failed(const std::string& what, int err) { return IoResult::Fail(Reason(what, err), err); }

constexpr std::string_view kTempInfix = ".tmp-";

std::atomic<FolderSyncObserver> folderSyncObserver{nullptr};

// Closes on scope exit unless released.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // Gives up ownership: the destructor then sees -1 and closes nothing.
  int Release() { return std::exchange(fd, -1); }
};

}  // namespace

IoResult IoResult::Fail(std::string what, int errorNumber) { return IoResult{false, std::move(what), errorNumber}; }

void SetFolderSyncObserver(FolderSyncObserver observer) { folderSyncObserver.store(observer); }

std::filesystem::path TempNameFor(const std::filesystem::path& path) {
  static std::atomic<std::uint64_t> next{0};
  std::filesystem::path temp = path;
  // The process id keeps processes apart and the counter keeps calls apart: process 412's first
  // name for save.dat is save.dat.tmp-412-1. Staying in the same folder lets rename replace the
  // target in one step.
  temp += std::string(kTempInfix) + std::to_string(::getpid()) + "-" + std::to_string(++next);
  return temp;
}

bool IsTempNameOf(const std::filesystem::path& candidate, const std::filesystem::path& path) {
  const std::string name = candidate.filename().string();
  const std::string prefix = path.filename().string() + std::string(kTempInfix);
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  // Only digits and dashes may follow the infix, so save.dat.tmp-412-1 matches and
  // save.dat.tmp-old does not.
  return name.find_first_not_of("0123456789-", prefix.size()) == std::string::npos;
}

void RemoveTempFilesOf(const std::filesystem::path& path) {
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception. Matching ignores which process made a file, so call this only while nobody is
  // writing this path.
  for (const auto& entry : std::filesystem::directory_iterator(FolderOf(path), ec))
    if (IsTempNameOf(entry.path(), path)) ::unlink(entry.path().c_str());
}

IoResult CreateFoldersDurably(const std::filesystem::path& folder) {
  // The missing folders, outermost first.
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path p = folder; !p.empty(); p = p.parent_path()) {
    struct stat info {};
    if (::stat(p.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return IoResult::Fail(p.string() + " is not a folder", ENOTDIR);
      break;
    }
    if (errno != ENOENT) return Failed("cannot inspect " + p.string(), errno);
    missing.insert(missing.begin(), p);
    // The root is its own parent, so without this the walk would never end.
    if (p == p.parent_path()) break;
  }
  for (const std::filesystem::path& p : missing) {
    // EEXIST is accepted because another process may have created the folder since the check
    // above.
    if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return Failed("cannot create the folder " + p.string(), errno);
    // Syncing the parent records the new entry before anything is created inside it.
    if (IoResult synced = SyncFolder(FolderOf(p)); !synced) return synced;
  }
  return {};
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  // A bare file name has no parent part; it lies in the current folder.
  return folder.empty() ? std::filesystem::path(".") : folder;
}

IoResult WriteFileSynced(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         mode_t mode) {
  Fd file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode)};
  if (file.fd < 0) return Failed("cannot create " + path.string(), errno);
  // The umask can narrow the mode given to open, and an existing file keeps its old one; this sets
  // it exactly.
  if (::fchmod(file.fd, mode) != 0) return Failed("cannot set the mode of " + path.string(), errno);
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part: if 4096 of 10000 bytes go out, the next call starts at 4096 with
    // 5904 left.
    ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed("cannot write " + path.string(), errno);
    done += static_cast<size_t>(n);
  }
  if (::fsync(file.fd) != 0) return Failed("cannot sync " + path.string(), errno);
  // Released first, so that the destructor does not close the same number again, even when close
  // fails.
  if (::close(file.Release()) != 0) return Failed("cannot close " + path.string(), errno);
  return {};
}

IoResult SyncFolder(const std::filesystem::path& folder) {
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return Failed("cannot open the folder " + folder.string(), errno);
  if (::fsync(dir.fd) != 0) return Failed("cannot sync the folder " + folder.string(), errno);
  if (FolderSyncObserver observer = folderSyncObserver.load()) observer(folder);
  return {};
}

IoResult ReplaceFileDurably(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                            mode_t mode) {
  const std::filesystem::path temp = TempNameFor(path);
  if (IoResult written = WriteFileSynced(temp, bytes, mode); !written) {
    ::unlink(temp.c_str());
    return written;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    // Saved because unlink may overwrite errno.
    int err = errno;
    ::unlink(temp.c_str());
    return Failed("cannot rename " + temp.string() + " over " + path.string(), err);
  }
  // A failure here is reported although the new content is already in place under its final name.
  return SyncFolder(FolderOf(path));
}

}  // namespace engine
