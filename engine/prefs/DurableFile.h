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
  int errorNumber = 0;  // the system's error number (ENOSPC, EROFS ...), 0 when none
  static IoResult Fail(std::string what, int errorNumber = 0);
  explicit operator bool() const { return ok; }
};

// Creates or truncates the file, writes every byte, fsyncs and closes it.
IoResult WriteFileSynced(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         mode_t mode);
// After it returns ok, the file holds exactly `bytes`, durably; a crash at any moment leaves
// either the previous content or the new one. The temporary file has a name of its own per
// writer (TempNameFor), so writers never meet in one temporary file.
IoResult ReplaceFileDurably(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                            mode_t mode);
// Makes the folder's entries (creations, renames) durable.
IoResult SyncFolder(const std::filesystem::path& folder);
// Creates the folder and any missing folders above it (owner only), and makes each one durable
// (fsync of its parent) before it returns, so that a power cut cannot take away a folder whose
// files were reported written.
IoResult CreateFoldersDurably(const std::filesystem::path& folder);

// Tests: a function told of every folder SyncFolder made durable, in order (nullptr: none).
// Set it only while no write runs.
using FolderSyncObserver = void (*)(const std::filesystem::path& folder);
void SetFolderSyncObserver(FolderSyncObserver observer);

// A fresh name beside `path` for one write's temporary file: `<path>.tmp-<process>-<n>`.
std::filesystem::path TempNameFor(const std::filesystem::path& path);
// True for the names TempNameFor gives `path` (in any process).
bool IsTempNameOf(const std::filesystem::path& candidate, const std::filesystem::path& path);
// Deletes the temporary files TempNameFor gave `path` that are left in its folder. Only for the
// one writer of `path` (the holder of its lock), whose cut-short writes left them.
void RemoveTempFilesOf(const std::filesystem::path& path);

// The path's folder ("." for a bare file name).
std::filesystem::path FolderOf(const std::filesystem::path& path);

}  // namespace engine
