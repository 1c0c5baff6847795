#pragma once
// RunReplay: every run as a replay. While the player plays it records, frame by frame, the
// game-clock step and the steering delta that reached the fish (and the revive), keeps the run
// at each crash as replays/last.rdr (and replays/best.rdr for a new best) beside the profile,
// and logs the run's end line. Armed with a replay, it plays the next run back instead: it
// starts the run, forces each frame's step and steering, takes the revive where the file took
// it, and at the end compares the run with the file ("Replay: matches" / "Replay: differs at
// frame K …"). Owned by GameSystem; the fish's steering and collisions report to it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/RandomStream.h"
#include "game/RunTrace.h"
#include "replay/ReplayFile.h"

namespace engine {
class Engine;
}

namespace reef {

class GameSystem;
class ReplayKeeper;

// The build's content hash (written by the build).
const std::array<std::uint8_t, 32>& BuildContentHash();

// How a played-back run compared with its file.
struct ReplayVerdict {
  bool matches = false;
  std::uint32_t frame = 0;   // where it ended, or where it first differed
  std::string difference;    // "expected …, got …" when it differs
  ReplayResult result;       // what the run gave
};

class RunReplay {
 public:
  static constexpr std::size_t kReservedFrames = 60 * 60 * 15;  // fifteen minutes at 60 fps

  RunReplay();
  ~RunReplay();
  RunReplay(const RunReplay&) = delete;
  RunReplay& operator=(const RunReplay&) = delete;

  // Joins the engine's frame (its input step) and seeds the per-launch generator of run seeds
  // from the setting "game.seed" (0 or absent: a fresh seed every launch).
  void Attach(engine::Engine& engine, GameSystem& game);

  // ---- the game reports ------------------------------------------------------------------
  // A new run starts (the course stream is seeded here) or the run just ended resumes.
  void OnRunStart(bool revive);
  // The player revives the crashed run: it goes on at the start of the next frame (the frame
  // the recording names, where a playback takes its revive).
  void QueueRevive() { reviveQueued_ = true; }
  void OnGameOver();
  // Prepare begins: the run is over. False when it was a played-back run, whose Prepare settles
  // nothing (no score, no credit); the player's fish, sensitivity, tutorial and challenge
  // progress go back to what they were before it.
  bool OnPrepare();
  void OnNearMiss();
  // A line in the run's trace (setting "replay.trace") for this frame; nothing when it is off.
  bool Tracing() const { return trace_.On(); }
  void Trace(std::string_view what) { trace_.Event(inRun_ ? FrameIndex() : -1, what); }
  void OnHit(const std::string& name);
  // The frame's steering: the delta the player's sources gathered goes in, the delta the fish
  // applies comes out (quantized while recording, the file's while playing back).
  engine::Vector2 Steer(engine::Vector2 live);

  // The course's random stream (seeded per run).
  engine::RandomStream& Course() { return course_; }

  // ---- playback ----------------------------------------------------------------------------
  // Plays `replay` as the next run: `start` is called in the input step once the menu has
  // settled (it presses start as the player would), `ended` once the verdict is in and two
  // seconds of the crash have been shown. False (and a logged reason) when the replay belongs
  // to another build.
  bool Arm(Replay replay, std::function<void()> start, std::function<void(const ReplayVerdict&)> ended);
  // The viewer leaves: a playback not yet started is dropped; a running one (or one whose crash
  // is being shown) ends at once, the course put away and nothing credited, and `ended` follows
  // with the verdict "stopped" (none is logged).
  void Stop();
  bool Armed() const { return playback_.has_value(); }
  bool PlayingBack() const { return playback_ && playback_->running; }
  // True between the end of a played-back run and the next new run (its Prepare settles nothing).
  bool LastRunWasPlayback() const { return lastRunWasPlayback_; }

  // The kept replay (best or last), read, checked and armed as Arm does; false (logged) when
  // there is none or it cannot be played.
  bool ArmKept(bool best, std::function<void()> start, std::function<void(const ReplayVerdict&)> ended);
  bool HasKept(bool best);
  // The kept best run as its file's bytes and what they decode to (flushed first); nothing
  // (logged) when there is none or it cannot be read. The ranking upload reads it.
  struct KeptFile {
    std::vector<std::uint8_t> bytes;
    Replay replay;
  };
  std::optional<KeptFile> KeptBest();

  // ---- recording ---------------------------------------------------------------------------
  // The run being recorded (or the last one), as the file would hold it.
  const Replay& Recording() const { return recording_; }
  // Where the kept replays go (default: "replays" beside the profile; empty: not kept).
  void SetKeepFolder(std::string folder);
  // Waits until the kept replays are on disk.
  void FlushKept();

  // The run's end line, as logged at every crash.
  static std::string EndLine(const ReplayResult& r);

 private:
  struct Playback {
    Replay replay;
    std::function<void()> start;
    std::function<void(const ReplayVerdict&)> ended;
    bool running = false;
    bool done = false;
    bool primed = false;            // the start frame's step is forced
    std::uint64_t primedFrame = 0;  // in the frame before this one
    double endAt = 0;
    ReplayVerdict verdict;
  };
  struct Saved {
    int fishId = 1;
    bool tutorial = true;
    int challengeValue = 0;
  };
  void Tick();
  // Index of the running frame in the run (0 in the frame the run started).
  std::int64_t FrameIndex() const;
  // The record of frame k (its step), once.
  void RecordFrame(std::int64_t k);
  ReplayResult CurrentResult() const;
  void PlaybackFrame(std::int64_t k);
  void Finish(bool matches, std::uint32_t frame, std::string difference);
  // The player's fish, sensitivity, tutorial and challenge progress as before the playback.
  void RestoreSaved();
  void Keep();
  ReplayKeeper* Keeper();

  engine::Engine* engine_ = nullptr;
  GameSystem* game_ = nullptr;
  engine::Subscription tick_;
  engine::RandomStream seeds_;
  engine::RandomStream course_;
  bool inRun_ = false;
  std::uint64_t startFrame_ = 0;
  std::uint32_t nearMisses_ = 0;
  bool reviveQueued_ = false;
  std::string hit_;
  Replay recording_;
  std::optional<Playback> playback_;
  bool lastRunWasPlayback_ = false;
  std::optional<Saved> saved_;
  bool keepResolved_ = false;
  std::unique_ptr<ReplayKeeper> keeper_;
  RunTrace trace_;
};

}  // namespace reef
