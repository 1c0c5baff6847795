#pragma once
// TweenRunner: keeps every running tween in a pool of reusable slots and advances them in the
// tween step of the frame (game-clock tweens by the game delta, real-time ones by the real
// delta), in creation order. Each engine owns one (Engine::Tweens); a tween belongs to the runner
// of its target's engine (the current engine for a tween without target). The app installs its step.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {

class Engine;
class TweenLink;

class TweenRunner {
 public:
  explicit TweenRunner(Engine& engine);

  // Puts the runner into the engine's frame: its tweens advance from then on (once per engine).
  static void Install(Engine& engine);
  bool Installed() const { return installed_; }
  // The runner a tween on target joins: the one of the target's engine, or of the current
  // engine when there is no target; nullptr when there is no engine.
  static TweenRunner* For(const TweenTarget& target);

  // One step: every tween started before this call advances by the delta of its clock.
  void Advance(float gameDelta, float realDelta);
  // Ends every tween without writing or calling back.
  void KillAll();
  // Tweens that have not ended yet.
  size_t ActiveCount() const;

  TweenRunner(const TweenRunner&) = delete;
  TweenRunner& operator=(const TweenRunner&) = delete;
  ~TweenRunner();

 private:
  friend class Tween;
  friend class TweenLink;
  enum class Kind : std::uint8_t { Float, Int, Vector };
  struct Entry {
    std::uint64_t id = 0;  // 0: a free slot
    bool live = false;
    bool started = false;
    bool hasFrom = false;
    bool clampUnit = false;
    Kind kind = Kind::Float;
    Ease ease = Ease::OutQuad;
    TweenClock clock = TweenClock::Game;
    float delay = 0, duration = 0, elapsed = 0;
    double fromScalar = 0, toScalar = 0;
    Vector3 fromVector{}, toVector{};
    GameObject* object = nullptr;
    Component* component = nullptr;
    TweenLink* link = nullptr;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<int()> getInt;
    std::function<void(int)> setInt;
    std::function<Vector3()> getVector;
    std::function<void(Vector3)> setVector;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
  };

  // A handle's runner while it lives (a handle may outlive its engine).
  static TweenRunner* Live(const Tween& handle);
  // The handle's live entry in its runner, or nullptr.
  static Entry* FindLive(const Tween& handle);
  // A new live entry tied to target (a dead handle and nullptr when the target is destroyed).
  std::pair<Tween, Entry*> Create(TweenTarget target, Kind kind, float duration);
  Entry* Find(const Tween& handle);
  const Entry* Find(const Tween& handle) const;
  void Kill(Entry& e, bool complete);
  void Forget(const TweenLink& link);
  void Step(Entry& e, float delta);
  bool TargetAlive(const Entry& e) const;
  void CaptureFrom(Entry& e);
  void Write(Entry& e, float eased, bool final);
  void Finish(Entry& e);
  void Release(Entry& e);
  void ReclaimIfIdle();

  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::uint32_t> free_;   // reusable slots
  std::vector<std::uint32_t> order_;  // slots in creation order
  int busy_ = 0;  // > 0 while tween callbacks may run: slots are reclaimed afterwards
  bool dirty_ = false;
  bool installed_ = false;  // advanced by the engine's frame
  bool warnedUninstalled_ = false;
  // Ids are unique across runners, so a handle never matches a later runner's tween.
  static inline std::uint64_t nextId_ = 0;
};

}  // namespace engine
