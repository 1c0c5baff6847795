/*
 * Advances value animations kept in pooled slots and resolves the handles that refer to them.
 * Create fills a slot and ties it to its target through a TweenLink; Advance walks the slots in
 * creation order, and Step takes each tween through delay, start capture, eased write and finish.
 * Ending a tween clears its live flag but leaves the slot occupied, because its closures may still
 * be on the call stack. busy_ counts such nested work, dirty_ records that something may have
 * ended, and ReclaimIfIdle frees slots once busy_ is back to 0.
 */
#include "engine/tween/TweenRunner.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenLink.h"

namespace engine {

namespace {
// Runners alive now: a handle checks its runner here before touching it.
std::vector<const TweenRunner*>& LiveRunners() {
  static std::vector<const TweenRunner*> live;
  return live;
}
}  // namespace

TweenRunner& Engine::Tweens() { return Module<TweenRunner>(Slot::Tweens); }

TweenRunner::TweenRunner(Engine&) { LiveRunners().push_back(this); }

TweenRunner::~TweenRunner() {
  // Runs while the runner is still listed, so a captured object destroyed here can still use its
  // handles.
  KillAll();
  std::erase(LiveRunners(), this);
}

void TweenRunner::Install(Engine& engine) {
  engine.Tweens().installed_ = true;
}

TweenRunner* TweenRunner::For(const TweenTarget& target) {
  if (target.object) return &target.object->GetScene().GetEngine().Tweens();
  Engine* current = Engine::Current();
  return current ? &current->Tweens() : nullptr;
}

TweenRunner* TweenRunner::Live(const Tween& handle) {
  if (!handle.runner_) return nullptr;
  const auto& live = LiveRunners();
  // Only the pointer value is compared, so a runner that has been destroyed is not dereferenced.
  return std::find(live.begin(), live.end(), handle.runner_) != live.end() ? handle.runner_ : nullptr;
}

TweenRunner::Entry* TweenRunner::FindLive(const Tween& handle) {
  TweenRunner* r = Live(handle);
  return r ? r->Find(handle) : nullptr;
}

TweenLink::~TweenLink() { runner_->Forget(*this); }

// For a transform, component stays null and TargetAlive skips its component search.
TweenTarget::TweenTarget(Component& c) : object(&c.GetGameObject()) {
  // A transform lives exactly as long as its object.
  if (dynamic_cast<Transform*>(&c) == nullptr) component = &c;
}

std::pair<Tween, TweenRunner::Entry*> TweenRunner::Create(TweenTarget target, Kind kind, float duration) {
  if (target.object && (target.object->IsDestroyed() || (target.component && target.component->IsDestroyed())))
    return {Tween{}, nullptr};
  if (!installed_ && !warnedUninstalled_) {
    warnedUninstalled_ = true;
    Log::DevWarning("tween started before the tween step was installed: it waits for it");
  }
  TweenLink* link = nullptr;
  if (target.object) {
    link = target.object->GetComponent<TweenLink>();
    if (!link) link = target.object->AddComponent<TweenLink>(*this);
  }
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(std::make_unique<Entry>());
  }
  Entry& e = *entries_[slot];
  // A fresh id on each use of a slot makes handles to its earlier tweens fail in Find.
  e.id = ++nextId_;
  order_.push_back(slot);
  e.live = true;
  e.kind = kind;
  // NaN, infinite and negative durations become 0, which Step treats as finished on the first step
  // after the delay.
  e.duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
  e.object = target.object;
  e.component = target.component;
  e.link = link;
  return {Tween{this, slot, e.id}, &e};
}

TweenRunner::Entry* TweenRunner::Find(const Tween& h) {
  // Free slots also have id 0, so a default handle has to be turned away before the comparison.
  if (h.id_ == 0 || h.slot_ >= entries_.size()) return nullptr;
  Entry& e = *entries_[h.slot_];
  return e.id == h.id_ && e.live ? &e : nullptr;
}

const TweenRunner::Entry* TweenRunner::Find(const Tween& h) const {
  return const_cast<TweenRunner*>(this)->Find(h);
}

size_t TweenRunner::ActiveCount() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const std::unique_ptr<Entry>& e) { return e->live; }));
}

bool TweenRunner::TargetAlive(const Entry& e) const {
  if (!e.object) return true;
  // The object itself is valid while the entry is live (its link ends the entry on deletion).
  if (e.object->IsDestroyed()) return false;
  if (!e.component) return true;
  // A component may be deleted on its own: look for it among the object's components before
  // touching it.
  for (const auto& c : e.object->Components())
    if (c.get() == e.component) return !c->IsDestroyed();
  return false;
}

void TweenRunner::CaptureFrom(Entry& e) {
  switch (e.kind) {
    case Kind::Float: e.fromScalar = e.getFloat ? e.getFloat() : 0.0f; break;
    case Kind::Int: e.fromScalar = e.getInt ? e.getInt() : 0; break;
    case Kind::Vector: e.fromVector = e.getVector ? e.getVector() : Vector3{}; break;
  }
}

// The final step writes the exact end value, so neither rounding nor the curve leaves a remainder.
// Before that the value is interpolated: an int going from 0 to 10 at k = 0.26 gives 2.6 and is
// written as 3. An alpha going from 0 to 1 at k = 1.1 is clamped to 1.
void TweenRunner::Write(Entry& e, float k, bool final) {
  switch (e.kind) {
    case Kind::Float: {
      double v = final ? e.toScalar : e.fromScalar + (e.toScalar - e.fromScalar) * k;
      if (e.clampUnit) v = std::clamp(v, 0.0, 1.0);
      if (e.setFloat) e.setFloat(static_cast<float>(v));
      break;
    }
    case Kind::Int: {
      double v = final ? e.toScalar : e.fromScalar + (e.toScalar - e.fromScalar) * k;
      if (e.setInt) e.setInt(static_cast<int>(std::lround(v)));
      break;
    }
    case Kind::Vector:
      if (e.setVector) e.setVector(final ? e.toVector : Vector3::Lerp(e.fromVector, e.toVector, k));
      break;
  }
}

void TweenRunner::Finish(Entry& e) {
  // Cleared before the callback, which therefore sees an inactive handle and cannot finish the
  // tween again.
  e.live = false;
  std::function<void()> done = std::move(e.onComplete);
  e.onComplete = nullptr;
  if (done) done();
}

void TweenRunner::Step(Entry& e, float delta) {
  if (!TargetAlive(e)) {
    e.live = false;  // the target is gone: end without touching it
    dirty_ = true;
    return;
  }
  dirty_ = true;  // conservatively: a callback below may end it
  e.elapsed += delta;
  if (e.elapsed < e.delay) return;
  if (!e.started) {
    e.started = true;
    if (!e.hasFrom) CaptureFrom(e);
    // The getter is caller code and may have killed this tween; the same check follows the setter
    // and onUpdate.
    if (!e.live) return;
  }
  // Time beyond the delay counts towards the animation: delay 0.3, duration 0.7 and elapsed 0.65
  // give t = 0.5.
  float t = e.duration > 0 ? (e.elapsed - e.delay) / e.duration : 1.0f;
  bool final = t >= 1.0f;
  Write(e, Evaluate(e.ease, t), final);
  if (!e.live) return;
  if (e.onUpdate) {
    e.onUpdate();
    if (!e.live) return;
  }
  if (final) Finish(e);
}

void TweenRunner::Advance(float gameDelta, float realDelta) {
  ++busy_;
  // Index loop in creation order over the tweens that existed before this step: callbacks may
  // start new ones (they begin next step) or end any; entries keep their address and slots are
  // reclaimed only afterwards.
  const size_t count = order_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = *entries_[order_[i]];
    if (!e.live) continue;
    try {
      Step(e, e.clock == TweenClock::Game ? gameDelta : realDelta);
    } catch (const std::exception& ex) {
      Log::Error("tween on '{}': {}", e.object ? e.object->Name() : std::string("-"), ex.what());
      // A tween that throws is ended, and the loop goes on with the others.
      e.live = false;
    }
  }
  --busy_;
  ReclaimIfIdle();
}

// Completing writes the end value and calls onComplete but not onUpdate, even if the delay has not
// passed. If the target is gone, complete has no effect. Called from one of the tween's own
// callbacks, this leaves the slot in place, since busy_ is above 0.
void TweenRunner::Kill(Entry& e, bool complete) {
  if (!e.live) return;
  dirty_ = true;
  if (complete && TargetAlive(e)) {
    ++busy_;
    try {
      if (!e.started && !e.hasFrom) CaptureFrom(e);
      e.started = true;
      if (e.live) Write(e, 1.0f, true);
      if (e.live) Finish(e);
    } catch (const std::exception& ex) {
      Log::Error("tween on '{}': {}", e.object ? e.object->Name() : std::string("-"), ex.what());
    }
    --busy_;
  }
  e.live = false;
  ReclaimIfIdle();
}

void TweenRunner::Forget(const TweenLink& link) {
  for (auto& e : entries_) {
    if (e->link != &link) continue;
    e->live = false;
    e->link = nullptr;
    // The object is being deleted, so the pointer must not outlive this call; the error logs print
    // "-" when it is null.
    e->object = nullptr;
    e->component = nullptr;
    dirty_ = true;
  }
  ReclaimIfIdle();
}

void TweenRunner::KillAll() {
  for (auto& e : entries_) e->live = false;
  dirty_ = true;
  ReclaimIfIdle();
}

// The closures are destroyed when fns goes out of scope, after the entry has been reset. The slot
// is not yet in free_ then, so a tween started by one of those destructors cannot land in it.
void TweenRunner::Release(Entry& e) {
  // Moved out first: destroying a captured object may start or end other tweens.
  auto fns = std::make_tuple(std::move(e.getFloat), std::move(e.setFloat), std::move(e.getInt),
                             std::move(e.setInt), std::move(e.getVector), std::move(e.setVector),
                             std::move(e.onUpdate), std::move(e.onComplete));
  e = Entry{};
}

void TweenRunner::ReclaimIfIdle() {
  if (busy_ > 0 || !dirty_) return;
  // Cleared before the sweep, so a tween ended by a closure's destructor sets it again for a later
  // call.
  dirty_ = false;
  // Keeps a Kill or Forget made by those destructors from starting a second sweep inside this one.
  ++busy_;
  std::erase_if(order_, [this](std::uint32_t slot) { return !entries_[slot]->live; });
  // Indexed, with the size read again each time, because a destructor may start a tween and grow
  // entries_.
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    // Slots with id 0 are already in free_; adding one again would give it to two tweens.
    if (e.id == 0 || e.live) continue;
    Release(e);
    free_.push_back(i);
  }
  --busy_;
}

}  // namespace engine
