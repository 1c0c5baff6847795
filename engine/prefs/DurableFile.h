#pragma once
// Small POSIX file helpers for state that must survive a crash: writes that replace a file
// atomically (temporary file, fsync, rename, fsync of the folder). Reads go through
// engine/core/BoundedRead.
// Used by the preference store and its key file.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct IoResult {
  bool ok = true;
  std::string error;  // what failed, with the system's reason
  static IoResult Fail(std::string what);
  explicit operator bool() const { return ok; }
};

// Creates or truncates the file, writes every byte, fsyncs and closes it.
IoResult WriteFileSynced(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         mode_t mode);
// After it returns ok, the file holds exactly `bytes`, durably; a crash at any moment leaves
// either the previous content or the new one.
IoResult ReplaceFileDurably(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                            mode_t mode);
// Makes the folder's entries (creations, renames) durable.
IoResult SyncFolder(const std::filesystem::path& folder);

// The path's folder ("." for a bare file name).
std::filesystem::path FolderOf(const std::filesystem::path& path);

}  // namespace engine
