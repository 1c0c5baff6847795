/*
 * Encodes each replay once and passes the bytes to one background writer per file, both created by
 * the first Keep. Write errors surface later, when the next Keep or Flush collects them.
 */
#include "replay/ReplayKeeper.h"

#include <system_error>

#include "engine/core/Log.h"
#include "engine/prefs/BackgroundFileWriter.h"
#include "engine/prefs/DurableFile.h"

namespace reef {

ReplayKeeper::ReplayKeeper(std::filesystem::path folder) : folder_(std::move(folder)) {}

ReplayKeeper::~ReplayKeeper() {
  Flush();
}

void ReplayKeeper::Keep(const Replay& replay, bool best) {
  if (!folderMade_) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // This replay is dropped, but folderMade_ stays false, so the next Keep tries again.
    if (ec) {
      engine::Log::Error("Replay: cannot make the folder {}: {}", folder_.string(), ec.message());
      return;
    }
    folderMade_ = true;
    last_ = std::make_unique<engine::BackgroundFileWriter>(LastPath(), 0600);
    best_ = std::make_unique<engine::BackgroundFileWriter>(BestPath(), 0600);
  }
  LogErrors();
  std::vector<std::uint8_t> bytes = EncodeReplay(replay);
  // Submitted first, because the move below may leave bytes empty.
  if (best) best_->Submit(bytes);
  last_->Submit(std::move(bytes));
}

bool ReplayKeeper::Flush() {
  bool ok = true;
  // Flush stands left of && so that a failure of the first writer does not skip the second.
  if (last_) ok = last_->Flush() && ok;
  if (best_) ok = best_->Flush() && ok;
  LogErrors();
  return ok;
}

void ReplayKeeper::LogErrors() {
  for (auto* writer : {last_.get(), best_.get()})
    if (writer)
      for (const engine::IoResult& e : writer->TakeErrors()) engine::Log::Error("Replay: keeping a replay failed: {}", e.error);
}

}  // namespace reef
