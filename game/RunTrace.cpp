/*
 * Formats each report as one line of text and appends it to a file handle that stays null unless
 * Open succeeds, so with the setting absent or the file unopenable the other methods return
 * without printing. The game's and the fish's state is read afresh from the global framework
 * pointers for each frame line, so nothing but the handle is kept between calls.
 */
#include "game/RunTrace.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "framework/FrameWork.h"
#include "game/Fish.h"
#include "game/GameSystem.h"
#include "player/PlayerSystem.h"

namespace reef {

void RunTrace::Open() {
  const std::string path = engine::Settings::Get().Value<std::string>("replay.trace", "");
  if (path.empty()) return;
  file_.reset(std::fopen(path.c_str(), "a"));
  if (!file_) engine::Log::Warning("Replay: the trace file '{}' cannot be opened", path);
}

void RunTrace::RunStarted(std::uint64_t seed, bool playback) {
  if (file_) fmt::print(file_.get(), "run seed {} {}\n", seed, playback ? "playback" : "live");
}

// Missing objects do not stop the line: without a game it prints state "-" and time 0, and without
// an active fish it prints "off" with default place, turn and size, so the columns stay the same.
void RunTrace::Frame(std::int64_t k, std::int64_t stepMicros) {
  if (!file_) return;
  const GameSystem* game = FrameWork::gGame;
  engine::GameObject* go = FrameWork::gPlayer ? FrameWork::gPlayer->GetPlayer() : nullptr;
  const Fish* fish = go ? go->GetComponent<Fish>() : nullptr;
  // Where the fish is counts only while it is in the run (a put-away fish keeps any place).
  const bool on = go && go->ActiveInHierarchy();
  const engine::Vector3 p = on ? go->GetTransform().Position() : engine::Vector3{};
  const engine::Quaternion r = on ? go->GetTransform().Rotation() : engine::Quaternion{};
  const engine::Vector3 s = on ? go->GetTransform().LocalScale() : engine::Vector3{};
  fmt::print(file_.get(),
             "{} step {} state {} t {} fish {} {:.6f} {:.6f} {:.6f} turn {:.6f} {:.6f} {:.6f} {:.6f} size {:.4f} {:.4f} "
             "sensors {} good {} shown {}\n",
             k, stepMicros, game ? ToString(game->GetGameState()) : "-", game ? game->PlayTime() : 0.0f,
             on ? "on" : "off", p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.y, s.z, fish ? fish->lstColType.size() : 0,
             fish && fish->isTestGood, fish && fish->showTest);
}

// A frame with no steer line had a zero delta on both axes.
void RunTrace::Steering(std::int64_t k, std::int32_t x, std::int32_t y) {
  if (file_ && (x != 0 || y != 0)) fmt::print(file_.get(), "{} steer {} {}\n", k, x, y);
}

void RunTrace::Event(std::int64_t k, std::string_view what) {
  if (file_) fmt::print(file_.get(), "{} {}\n", k, what);
}

}  // namespace reef
