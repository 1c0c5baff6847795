/*
 * Writes whole-file contents to disk on one background thread, so the submitter does not wait for
 * the disk. Submit leaves a content in a single slot and wakes the thread; Run takes it, writes it
 * with the mutex released, then publishes the outcome that Flush waits for. The mutex guards the
 * slot, the counters and the errors.
 */
#include "engine/prefs/BackgroundFileWriter.h"

#include <utility>

#include "engine/prefs/DurableFile.h"

namespace engine {

BackgroundFileWriter::BackgroundFileWriter(std::filesystem::path path, mode_t mode)
    : path_(std::move(path)), mode_(mode), thread_([this] { Run(); }) {}

BackgroundFileWriter::~BackgroundFileWriter() {
  {
    std::lock_guard lock(mutex_);
    // Run leaves its loop only when the slot is empty, so a content still waiting is written
    // before join returns.
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void BackgroundFileWriter::Submit(std::vector<std::uint8_t> content) {
  {
    std::lock_guard lock(mutex_);
    // A content still waiting is superseded: it was never on disk, and the new one holds it all.
    pending_.swap(content);
    hasPending_ = true;
    ++submitted_;
  }
  wake_.notify_one();
}

bool BackgroundFileWriter::Flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = submitted_;
  done_.wait(lock, [&] { return finished_ >= target; });
  return lastOk_;
}

std::vector<IoResult> BackgroundFileWriter::TakeErrors() {
  std::lock_guard lock(mutex_);
  return std::exchange(errors_, {});
}

std::uint64_t BackgroundFileWriter::WriteCount() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

void BackgroundFileWriter::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return hasPending_ || stopping_; });
    if (!hasPending_) return;  // stopping, nothing left to write
    std::vector<std::uint8_t> content;
    content.swap(pending_);
    hasPending_ = false;
    // Finishing the newest submission also finishes those it replaced: with 2, 3 and 4 submitted
    // during write 1, finished_ goes from 1 to 4, and a Flush waiting for 3 wakes.
    const std::uint64_t sequence = submitted_;
    lock.unlock();
    IoResult written = ReplaceFileDurably(path_, content, mode_);
    lock.lock();
    if (written) ++writes_;
    else errors_.push_back(written);
    lastOk_ = written.ok;
    finished_ = sequence;
    done_.notify_all();
  }
}

}  // namespace engine
