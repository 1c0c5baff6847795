#pragma once
// BackgroundFileWriter: replaces one file durably (ReplaceFileDurably: temporary file, fsync,
// rename, folder fsync) on a thread of its own, so that the caller never waits for the disk.
// Each Submit hands over the whole new content; contents reach the disk in the order they were
// submitted, and when several wait, only the newest is written (an older one never follows a
// newer one). A crash at any moment leaves the last content that was completely written.
// Used by SecurePrefs in its background mode. The browser build has no thread: it writes into
// the page's IndexedDB-backed folder and counts a write once the browser has saved it.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/DurableFile.h"

namespace engine {

class BackgroundFileWriter {
 public:
  BackgroundFileWriter(std::filesystem::path path, mode_t mode);
  BackgroundFileWriter(const BackgroundFileWriter&) = delete;
  BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;
  // Writes what is still waiting, then stops the thread.
  ~BackgroundFileWriter();

  // Queues the file's next content and returns at once.
  void Submit(std::vector<std::uint8_t> content);
  // Waits until everything submitted so far is written; false when the last write failed.
  bool Flush();
  // The failures of writes since the last call (each with the system's reason), oldest first.
  // The owner logs them on its own thread.
  std::vector<IoResult> TakeErrors();
  // Files put in place so far.
  std::uint64_t WriteCount() const;

 private:
  friend class BackgroundFileWriterSaves;  // the browser build's save completions
  void Run();

  const std::filesystem::path path_;
  const mode_t mode_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::uint8_t> pending_;
  bool hasPending_ = false;
  bool stopping_ = false;
  std::uint64_t submitted_ = 0;  // sequence number of the newest submission
  std::uint64_t finished_ = 0;   // newest submission written (or failed)
  bool lastOk_ = true;
  std::uint64_t writes_ = 0;
  std::vector<IoResult> errors_;
  std::thread thread_;  // last: starts once the rest is set up
};

}  // namespace engine
