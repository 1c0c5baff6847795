/*
 * Records a run as a seed, clock steps, quantized steering and revive frames, and plays such a
 * recording back through the same game code. Tick, called from the engine's poll hook, starts an
 * armed playback, adds the frame's record and takes due revives; Steer fills in the steering of
 * that record. OnRunStart resets the recording, OnGameOver judges a playback or keeps the player's
 * run, and OnPrepare puts the player's own state back. Frame numbers count from startFrame_, so
 * recording and playback share one index.
 */
#include "game/RunReplay.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <fmt/format.h>

#include "engine/core/BoundedRead.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/prefs/DurableFile.h"
#include "engine/prefs/SecurePrefs.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"
#include "game/MyManualTranslate2D.h"
#include "player/PlayerSystem.h"
#include "replay/ReplayKeeper.h"

namespace reef {

extern const char kContentHash[];  // written by the build

namespace {

constexpr double kEndShown = 2.1;  // seconds of the crash shown before a playback ends (the course clears at 2)

// Rounds to the nearest whole steering unit and limits the result to kMaxSteer either way, before
// the cast, so that a huge drag cannot overflow the integer.
std::int32_t Quantize(float v) {
  const double q = std::nearbyint(static_cast<double>(v) * Replay::kSteerUnits);
  return static_cast<std::int32_t>(std::clamp(q, -static_cast<double>(replayformat::kMaxSteer),
                                              static_cast<double>(replayformat::kMaxSteer)));
}
float Dequantize(std::int32_t q) { return static_cast<float>(q) / static_cast<float>(Replay::kSteerUnits); }

MyManualTranslate2D* Steering() {
  engine::GameObject* fish = FrameWork::gPlayer ? FrameWork::gPlayer->GetPlayer() : nullptr;
  return fish ? fish->GetComponent<MyManualTranslate2D>() : nullptr;
}

}  // namespace

const std::array<std::uint8_t, 32>& BuildContentHash() {
  static const std::array<std::uint8_t, 32> hash = [] {
    std::array<std::uint8_t, 32> h{};
    ParseHashHex(kContentHash, h);
    return h;
  }();
  return hash;
}

RunReplay::RunReplay() { recording_.frames.reserve(kReservedFrames); }
RunReplay::~RunReplay() = default;

// Must come before any run: until engine_ is set, OnRunStart returns without recording. A nonzero
// game.seed gives the same sequence of run seeds at each launch; 0 draws one from the system.
void RunReplay::Attach(engine::Engine& engine, GameSystem& game) {
  engine_ = &engine;
  game_ = &game;
  tick_ = engine.Hooks().poll.Connect([this] { Tick(); });
  trace_.Open();
  const auto seed = engine::Settings::Get().Value<std::uint64_t>("game.seed", 0);
  if (seed != 0) {
    seeds_.Seed(seed);
  } else {
    std::random_device device;
    // Two draws make one 64-bit seed: the first is shifted into the upper half, the second fills
    // the lower.
    seeds_.Seed((static_cast<std::uint64_t>(device()) << 32) ^ device());
  }
}

// An empty folder turns keeping off. Either way the choice counts as resolved, so Keeper no longer
// falls back to the folder beside the preferences.
void RunReplay::SetKeepFolder(std::string folder) {
  keeper_ = folder.empty() ? nullptr : std::make_unique<ReplayKeeper>(std::move(folder));
  keepResolved_ = true;
}

void RunReplay::FlushKept() {
  if (keeper_) keeper_->Flush();
}

std::string RunReplay::EndLine(const ReplayResult& r) {
  return fmt::format("Run over: {} s, {} points, near misses {}, hit {}", r.seconds, r.points, r.nearMisses,
                     r.hit.empty() ? "nothing" : r.hit);
}

std::int64_t RunReplay::FrameIndex() const {
  return static_cast<std::int64_t>(engine_->GetClock().FrameCount()) - static_cast<std::int64_t>(startFrame_);
}

// Appends only when exactly k records exist: with 5 there, k = 5 is added, while k = 4 (already
// made) and k = 6 (a gap) return. At kMaxFrames the recording stops growing, though the run goes
// on.
void RunReplay::RecordFrame(std::int64_t k) {
  // One record a frame, made by whichever comes first in the frame: the input step or the start.
  if (recording_.frames.size() != static_cast<std::size_t>(k) || recording_.frames.size() >= replayformat::kMaxFrames)
    return;
  recording_.frames.push_back({static_cast<std::uint32_t>(engine_->GetClock().GameDeltaMicros()), 0, 0});
  trace_.Frame(k, engine_->GetClock().GameDeltaMicros());
}

ReplayResult RunReplay::CurrentResult() const {
  ReplayResult r;
  // Negative values become 0 before the cast, which would otherwise turn them into huge unsigned
  // numbers.
  r.seconds = static_cast<std::uint32_t>(std::max(game_->GetPlayTime(), 0));
  r.points = static_cast<std::uint32_t>(std::max(static_cast<int>(game_->Point), 0));
  r.nearMisses = nearMisses_;
  r.hit = hit_.substr(0, replayformat::kMaxHitName);
  return r;
}

// ---- the game reports ----------------------------------------------------------------------

void RunReplay::OnNearMiss() {
  ++nearMisses_;
  if (trace_.On()) trace_.Event(FrameIndex(), fmt::format("near miss {}", nearMisses_));
}

void RunReplay::OnHit(const std::string& name) {
  hit_ = name;
  if (trace_.On()) trace_.Event(FrameIndex(), "hit " + name);
}

void RunReplay::OnRunStart(bool revive) {
  if (!engine_) return;
  // A revive continues the same recording: only its frame number is added, while the frames, the
  // near misses and the course's random stream carry on.
  if (revive) {
    const std::int64_t k = FrameIndex();
    if (inRun_ && k >= 0) recording_.revives.push_back(static_cast<std::uint32_t>(k));
    trace_.Event(k, "revive");
    return;
  }
  inRun_ = true;
  // A run starts in the input step of a frame (a button, a key, a playback): its frame 0.
  startFrame_ = engine_->GetClock().FrameCount();
  nearMisses_ = 0;
  reviveQueued_ = false;
  hit_.clear();
  recording_.frames.clear();
  recording_.revives.clear();
  recording_.result = {};
  recording_.contentHash = BuildContentHash();
  // Kept apart from playback_, which may already be reset when OnPrepare has to know whose run it
  // was.
  lastRunWasPlayback_ = playback_.has_value();
  if (playback_) {
    // This frame's step was the recording's first (Tick forced it before pressing start).
    playback_->running = true;
    // The course draws from the recorded seed, so a playback meets the same random choices as the
    // recorded run did.
    recording_.seed = playback_->replay.seed;
  } else {
    recording_.seed = seeds_.Next();
  }
  course_.Seed(recording_.seed);
  trace_.RunStarted(recording_.seed, playback_.has_value());
  PlayerSystem* player = FrameWork::gPlayer;
  recording_.fishId = static_cast<std::uint8_t>(player ? player->CurrentFishId() : 1);
  MyManualTranslate2D* steer = Steering();
  recording_.sensitivity = steer ? steer->Multiplier() : PlayerSystem::kDefaultControlValue;
  // The flag is set when Tutorial() is false; Tick applies the same inversion when it restores the
  // value for a playback.
  recording_.flags = game_->Tutorial() ? 0 : Replay::kFlagTutorial;
  // The frame the run starts in is its frame 0: the course already moves in it.
  RecordFrame(0);
}

void RunReplay::OnGameOver() {
  if (!inRun_) return;
  const std::int64_t k = FrameIndex();
  if (k < 0) return;
  recording_.result = CurrentResult();
  if (trace_.On()) trace_.Event(k, "game over: " + EndLine(recording_.result));
  if (playback_) {
    // Finish clears running before it changes the state, so a game over reported after it leaves
    // the verdict as it is.
    if (!playback_->running) return;
    const Replay& rp = playback_->replay;
    // A recorded revive later than this frame means the crash is not the last one. With a revive
    // at 300, a crash at 250 returns and waits for it; a crash at 320 goes on to the verdict.
    const bool reviveFollows = std::any_of(rp.revives.begin(), rp.revives.end(),
                                           [k](std::uint32_t r) { return r > static_cast<std::uint32_t>(k); });
    if (reviveFollows) return;
    engine::Log::Info("{}", EndLine(recording_.result));
    const auto last = static_cast<std::uint32_t>(rp.frames.size() - 1);
    // The frame is compared before the result: a run that ended at another frame is reported as
    // such, whatever its score.
    if (static_cast<std::uint32_t>(k) != last) {
      Finish(false, static_cast<std::uint32_t>(k),
             fmt::format("expected the run to go on to frame {}, got a crash into {}", last,
                         hit_.empty() ? "nothing" : hit_));
    } else if (recording_.result != rp.result) {
      Finish(false, last, fmt::format("expected {}, got {}", EndLine(rp.result), EndLine(recording_.result)));
    } else {
      Finish(true, last, {});
    }
    return;
  }
  engine::Log::Info("{}", EndLine(recording_.result));
  Keep();
}

// Live input takes the same round trip through whole units as recorded input, so the player's run
// moves by exactly the values a playback will later hand out.
engine::Vector2 RunReplay::Steer(engine::Vector2 live) {
  std::int32_t qx = Quantize(live.x), qy = Quantize(live.y);
  const std::int64_t k = inRun_ ? FrameIndex() : -1;
  if (playback_ && playback_->running) {
    const auto& frames = playback_->replay.frames;
    // While a playback runs, the player's input is dropped; a frame outside the recording steers
    // by zero.
    qx = qy = 0;
    if (k >= 0 && static_cast<std::size_t>(k) < frames.size()) {
      qx = frames[static_cast<std::size_t>(k)].steerX;
      qy = frames[static_cast<std::size_t>(k)].steerY;
    }
  } else if (playback_) {
    qx = qy = 0;  // a played-back run that has ended steers no more
  }
  // Added only when the newest record belongs to frame k, so steering never lands on an earlier
  // frame. The sum lets several calls in one frame share a record.
  if (k >= 0 && recording_.frames.size() == static_cast<std::size_t>(k) + 1) {
    recording_.frames.back().steerX += qx;
    recording_.frames.back().steerY += qy;
  }
  trace_.Steering(k, qx, qy);
  return {Dequantize(qx), Dequantize(qy)};
}

// Decides once, at first use, and remembers the answer even when it is none: without persistent
// preferences there is no keeper and runs are not kept.
ReplayKeeper* RunReplay::Keeper() {
  if (!keepResolved_) {
    keepResolved_ = true;
    const engine::SecurePrefs& prefs = engine::SecurePrefs::Default();
    if (prefs.Persistent()) keeper_ = std::make_unique<ReplayKeeper>(engine::FolderOf(prefs.Path()) / "replays");
  }
  return keeper_.get();
}

bool RunReplay::HasKept(bool best) {
  ReplayKeeper* keeper = Keeper();
  std::error_code ec;
  // The error_code overload reports a file system failure as false instead of throwing.
  return keeper && std::filesystem::exists(best ? keeper->BestPath() : keeper->LastPath(), ec);
}

bool RunReplay::ArmKept(bool best, std::function<void()> start, std::function<void(const ReplayVerdict&)> ended) {
  ReplayKeeper* keeper = Keeper();
  // Refused during a run or while another playback is armed, since Arm would replace that
  // playback.
  if (!keeper || Armed() || inRun_) return false;
  keeper->Flush();  // what the last crash handed over is on disk
  ReplayRead read = ReadReplayFile(best ? keeper->BestPath() : keeper->LastPath());
  if (!read) {
    engine::Log::Warning("Replay: the kept {} run cannot be played: {}", best ? "best" : "last", read.reason);
    return false;
  }
  return Arm(std::move(read.replay), std::move(start), std::move(ended));
}

std::optional<RunReplay::KeptFile> RunReplay::KeptBest() {
  ReplayKeeper* keeper = Keeper();
  if (!keeper) return std::nullopt;
  keeper->Flush();
  KeptFile kept;
  std::string error;
  // A missing file is the normal case before any best run and returns quietly; a failed read is
  // logged. The size limit applies before decoding.
  switch (engine::ReadBoundedFile(keeper->BestPath(), replayformat::kMaxFileBytes, kept.bytes, error)) {
    case engine::ReadStatus::Ok: break;
    case engine::ReadStatus::Missing: return std::nullopt;
    case engine::ReadStatus::Failed:
      engine::Log::Warning("Replay: the kept best run cannot be read: {}", error);
      return std::nullopt;
  }
  ReplayRead read = DecodeReplay(kept.bytes);
  if (!read) {
    engine::Log::Warning("Replay: the kept best run cannot be read: {}", read.reason);
    return std::nullopt;
  }
  kept.replay = std::move(read.replay);
  return kept;
}

void RunReplay::Keep() {
  if (!Keeper()) return;
  const PlayerSystem* player = FrameWork::gPlayer;
  // Only whole seconds decide, and a tie is not a new best: against a best of 90, a run of 91
  // counts and one of 90 does not, whatever its points.
  const bool best = player && static_cast<int>(recording_.result.seconds) > player->BestScore();
  keeper_->Keep(recording_, best);
}

// Returns true after the player's own run and false after a playback, whose changes to the
// player's state are undone here first.
bool RunReplay::OnPrepare() {
  inRun_ = false;
  reviveQueued_ = false;
  if (!lastRunWasPlayback_) return true;
  lastRunWasPlayback_ = false;
  RestoreSaved();
  return false;
}

void RunReplay::RestoreSaved() {
  // What the played-back run changed of the player's state goes back as it was.
  if (!saved_) return;
  if (PlayerSystem* player = FrameWork::gPlayer) {
    if (player->CurrentFishId() != saved_->fishId) player->SetCurrentFishId(saved_->fishId);
    player->SetControlValue();
    player->challengeCurValue = saved_->challengeValue;
  }
  game_->SetTutorial(saved_->tutorial);
  saved_.reset();
}

// ---- playback ------------------------------------------------------------------------------

bool RunReplay::Arm(Replay replay, std::function<void()> start, std::function<void(const ReplayVerdict&)> ended) {
  // A recording holds inputs, not positions, so it repeats the run only with the same content; one
  // from a different build is refused.
  if (replay.contentHash != BuildContentHash()) {
    engine::Log::Error("Replay: refused: recorded by build {}, this is build {}", HashHex(replay.contentHash),
                       HashHex(BuildContentHash()));
    return false;
  }
  // Later code relies on at least one frame: Tick reads frames.front() and the end checks compute
  // size() - 1, which would wrap around at zero.
  if (replay.frames.empty()) return false;
  playback_.emplace();
  playback_->replay = std::move(replay);
  playback_->start = std::move(start);
  playback_->ended = std::move(ended);
  return true;
}

// Before the start, only the borrowed player state has to go back and no verdict is reported. A
// running playback gets the verdict "stopped"; one that is done keeps the verdict Finish gave it.
void RunReplay::Stop() {
  if (!playback_) return;
  Playback& p = *playback_;
  if (!p.running && !p.done) {
    playback_.reset();  // not started yet (the recorded fish may be chosen already)
    RestoreSaved();
    return;
  }
  // The viewer leaves at once: the run (or its crash) is put away now, and its Prepare credits
  // nothing.
  if (p.running) {
    p.running = false;
    p.verdict = {false, static_cast<std::uint32_t>(std::max<std::int64_t>(FrameIndex(), 0)), "stopped", CurrentResult()};
  }
  // Callback and verdict are taken out before the reset destroys what p refers to. The callback
  // runs last, when playback_ is empty and the run has been quit.
  auto ended = std::move(p.ended);
  const ReplayVerdict verdict = p.verdict;
  playback_.reset();
  game_->QuitRun();
  if (ended) ended(verdict);
}

// Settles the verdict but does not report it: done lets Tick hand it over once kEndShown seconds
// of real time have passed.
void RunReplay::Finish(bool matches, std::uint32_t frame, std::string difference) {
  Playback& p = *playback_;
  p.running = false;
  p.done = true;
  p.verdict.matches = matches;
  p.verdict.frame = frame;
  p.verdict.result = CurrentResult();
  p.verdict.difference = std::move(difference);
  if (matches) engine::Log::Info("Replay: matches");
  else engine::Log::Info("Replay: differs at frame {} ({})", frame, p.verdict.difference);
  p.endAt = engine_->GetClock().RealTime() + kEndShown;
  // A run that is still on ends here as a crash would end it (the course freezes and clears).
  if (game_->GetGameState() == eGameState::Playing) game_->SetGameState(eGameState::GameOver);
}

// Runs after the record of frame k is made: it checks for the end of the recording, takes a revive
// due in this frame, then sets the clock for the next one.
void RunReplay::PlaybackFrame(std::int64_t k) {
  Playback& p = *playback_;
  const Replay& rp = p.replay;
  const std::size_t n = rp.frames.size();
  // With 600 recorded frames the valid numbers are 0 to 599; reaching 600 means the crash that
  // ended the recording did not happen here.
  if (static_cast<std::size_t>(k) >= n) {
    Finish(false, static_cast<std::uint32_t>(n - 1),
           fmt::format("expected {}, got the run going on", EndLine(rp.result)));
    return;
  }
  if (std::find(rp.revives.begin(), rp.revives.end(), static_cast<std::uint32_t>(k)) != rp.revives.end()) {
    if (game_->GetGameState() != eGameState::GameOver) {
      Finish(false, static_cast<std::uint32_t>(k), "expected a revive after a crash, got no crash");
      return;
    }
    // The revive must be one the game would have offered; otherwise the runs have already
    // diverged, and the playback ends with that difference.
    if (!game_->ReviveEarned()) {
      Finish(false, static_cast<std::uint32_t>(k),
             fmt::format("expected a revive offer, got none (crash at {} s, {} revives left)", game_->GetPlayTime(),
                         static_cast<int>(game_->reviveCount)));
      return;
    }
    game_->SetGameState(eGameState::Playing, true);
  }
  // Frame k already has its step, so the forced one is that of k + 1. The last frame has no
  // successor and forces nothing.
  if (static_cast<std::size_t>(k) + 1 < n) engine_->GetClock().ForceNextGameStep(rp.frames[static_cast<std::size_t>(k) + 1].stepMicros);
}

void RunReplay::Tick() {
  if (playback_ && !playback_->running && !playback_->done && !inRun_ && game_->Settled() &&
      game_->GetGameState() == eGameState::Prepare) {
    const Replay& rp = playback_->replay;
    const std::uint64_t frame = engine_->GetClock().FrameCount();
    // Priming and starting take two consecutive frames: primed in frame 100, the run may start
    // only in 101. If that frame is missed, the forced step has been used up and priming is
    // repeated.
    if (!playback_->primed || frame != playback_->primedFrame + 1) {
      // The recorded run's fish, sensitivity and tutorial; the next frame steps as the run's first.
      PlayerSystem* player = FrameWork::gPlayer;
      // Saved only the first time; a repeated priming would otherwise store the recording's fish
      // and tutorial as the player's own.
      if (!saved_)
        saved_ = Saved{player ? player->CurrentFishId() : 1, game_->Tutorial(),
                       player ? static_cast<int>(player->challengeCurValue) : 0};
      if (player) player->SetCurrentFishId(rp.fishId);
      if (MyManualTranslate2D* steer = Steering()) steer->SetMultiplier(rp.sensitivity);
      game_->SetTutorial((rp.flags & Replay::kFlagTutorial) == 0);
      engine_->GetClock().ForceNextGameStep(rp.frames.front().stepMicros);
      playback_->primed = true;
      playback_->primedFrame = frame;
      return;
    }
    // Then the start button.
    if (playback_->start) playback_->start();
    // The start callback has to reach OnRunStart before it returns, since that is what sets
    // running.
    if (!playback_->running) engine::Log::Warning("Replay: the run did not start");
  }
  if (playback_ && playback_->done && engine_->GetClock().RealTime() >= playback_->endAt) {
    // Moved out before the reset, so the callback outlives the playback and may arm another one.
    auto ended = std::move(playback_->ended);
    const ReplayVerdict verdict = playback_->verdict;
    playback_.reset();
    if (ended) ended(verdict);
    return;
  }
  // Read after the start above, so a run begun in this call is already at frame 0; its record
  // exists by then and RecordFrame skips it.
  const std::int64_t k = inRun_ ? FrameIndex() : -1;
  if (k >= 0) RecordFrame(k);
  if (playback_ && playback_->running) {
    if (k >= 0) PlaybackFrame(k);
  } else if (reviveQueued_) {
    // The player's revive, at the point of the frame where a playback takes it.
    reviveQueued_ = false;
    // A queued revive is dropped when the crash is no longer being shown, for example after the
    // run was quit.
    if (game_->GetGameState() == eGameState::GameOver) game_->SetGameState(eGameState::Playing, true);
  }
}

}  // namespace reef
