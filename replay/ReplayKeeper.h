#pragma once
// ReplayKeeper: keeps the player's last run and best run as files in one folder (last.rdr,
// best.rdr), each written durably (temporary file, fsync, rename) on a background writer of its
// own, so a crash of the game leaves the last complete replay. Owned by the run recorder.
#include <filesystem>
#include <memory>

#include "replay/ReplayFile.h"

namespace engine {
class BackgroundFileWriter;
}

namespace reef {

class ReplayKeeper {
 public:
  explicit ReplayKeeper(std::filesystem::path folder);
  ~ReplayKeeper();
  ReplayKeeper(const ReplayKeeper&) = delete;
  ReplayKeeper& operator=(const ReplayKeeper&) = delete;

  // Hands the replay to the writers: as the last run, and as the best run too when `best`.
  void Keep(const Replay& replay, bool best);
  // Waits until both files are written; false when a write failed (logged).
  bool Flush();

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path LastPath() const { return folder_ / "last.rdr"; }
  std::filesystem::path BestPath() const { return folder_ / "best.rdr"; }

 private:
  void LogErrors();
  std::filesystem::path folder_;
  bool folderMade_ = false;
  std::unique_ptr<engine::BackgroundFileWriter> last_;
  std::unique_ptr<engine::BackgroundFileWriter> best_;
};

}  // namespace reef
