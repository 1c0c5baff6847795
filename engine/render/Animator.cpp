/*
 * Plays keyed offsets on an object, one state per layer. Play and SetBool choose the state of a
 * layer, Advance moves the layer times on, and ApplyPose samples the layers, combines them and
 * swaps the result for the offsets applied last. The applied offsets must match what is in the
 * transform, since ApplyPose and OnDisable take them off again. Prepare sizes the layers and has
 * to run before a layer is indexed.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

AnimationState AnimationState::Wave(std::string name, float length, Vector3 positionAmplitude,
                                    Vector3 rotationAmplitude, Vector3 scaleAmplitude, int steps) {
  AnimationState s;
  s.name = std::move(name);
  s.length = length;
  steps = std::max(2, steps);
  for (int i = 0; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    float w = std::sin(2 * kPi * t);
    // With 8 steps, key 2 lies at t = 0.25 where w = 1, and key 6 at t = 0.75 where w = -1, so a
    // scale amplitude of 0.1 gives 1.1 and 0.9 there. The first and last keys have w at about 0,
    // so a loop closes without a jump.
    s.keys.push_back({t, positionAmplitude * w, rotationAmplitude * w, Vector3::One() + scaleAmplitude * w});
  }
  return s;
}

void Animator::Prepare() {
  // States may be added after Awake: a layer without a state takes its default one.
  if (preparedStates_ == states.size()) return;
  preparedStates_ = states.size();
  int maxLayer = 0;
  for (const AnimationState& s : states) maxLayer = std::max(maxLayer, s.layer);
  layers_.resize(static_cast<size_t>(maxLayer + 1), Layer{});
  for (int l = 0; l <= maxLayer; ++l) {
    Layer& layer = layers_[static_cast<size_t>(l)];
    // The list of states may have shrunk; an index past its end is dropped so that a default is
    // looked up below. A layer whose index is still in range keeps its state and time.
    if (layer.state >= static_cast<int>(states.size())) layer.state = -1;
    if (layer.state >= 0) continue;
    for (size_t i = 0; i < states.size(); ++i)
      if (states[i].layer == l && states[i].boolParameter.empty()) {
        layer.state = static_cast<int>(i);
        break;
      }
  }
}

void Animator::Awake() {
  const Transform& t = GetTransform();
  // The rest pose is read before any offset is applied, because Rewind restores exactly these
  // values.
  restPosition_ = t.LocalPosition();
  restRotation_ = t.LocalRotation();
  restScale_ = t.LocalScale();
  woke_ = true;
  Prepare();
  ApplyBindings();
}

void Animator::Rewind() {
  if (!woke_) return;
  layers_.clear();
  // No real count equals this value, so Prepare rebuilds the cleared layers even though the number
  // of states is the same.
  preparedStates_ = static_cast<size_t>(-1);
  bools_.clear();
  Prepare();
  ApplyBindings();
  Transform& t = GetTransform();
  t.SetLocalPosition(restPosition_);
  t.SetLocalRotation(restRotation_);
  t.SetLocalScale(restScale_);
  // The transform now holds the bare rest pose. Without this reset the next ApplyPose would take
  // off offsets that are no longer in it.
  appliedPosition_ = {};
  appliedRotation_ = {};
  appliedScale_ = Vector3::One();
}

// The layer must already exist, so callers run Prepare first. Only the layer's state and time
// change here; the object moves at the next ApplyPose.
void Animator::Enter(int layer, int state, float normalizedTime) {
  Layer& l = layers_[static_cast<size_t>(layer)];
  l.state = state;
  l.time = std::max(0.0f, normalizedTime);
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
  Prepare();
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == state && (layer < 0 || states[i].layer == layer)) {
      Enter(states[i].layer, static_cast<int>(i), normalizedTime);
      return true;
    }
  Log::DevWarning("animator on {}: no state {}", GetGameObject().Name(), state);
  return false;
}

void Animator::SetBool(std::string_view name, bool value) {
  auto it = std::find_if(bools_.begin(), bools_.end(), [&](auto& b) { return b.first == name; });
  if (it == bools_.end()) {
    bools_.emplace_back(std::string(name), value);
  } else {
    // An unchanged value leaves the layers alone, so repeating it does not disturb a state started
    // by Play.
    if (it->second == value) return;
    it->second = value;
  }
  Prepare();
  ApplyBindings();
}

bool Animator::GetBool(std::string_view name) const {
  for (auto& [n, v] : bools_)
    if (n == name) return v;
  return false;
}

void Animator::ApplyBindings() {
  // A parameter that was never set reads as false, so a state with whenTrue false holds from the
  // start.
  auto holds = [&](const AnimationState& s) { return GetBool(s.boolParameter) == s.whenTrue; };
  for (size_t l = 0; l < layers_.size(); ++l) {
    Layer& layer = layers_[l];
    const AnimationState* cur = layer.state >= 0 ? &states[static_cast<size_t>(layer.state)] : nullptr;
    if (cur && !cur->boolParameter.empty()) {
      // A bound state that still holds keeps its layer and its time, even when another bound state
      // holds too.
      if (holds(*cur)) continue;
      // Its condition ended: back to the layer's default state.
      layer.state = -1;
      for (size_t i = 0; i < states.size(); ++i)
        if (states[i].layer == static_cast<int>(l) && states[i].boolParameter.empty()) {
          Enter(static_cast<int>(l), static_cast<int>(i), 0);
          break;
        }
    }
    // Reached from an unbound state or after a condition ended: the first bound state that holds,
    // in the order of states, takes the layer from its beginning.
    for (size_t i = 0; i < states.size(); ++i)
      if (states[i].layer == static_cast<int>(l) && !states[i].boolParameter.empty() && holds(states[i])) {
        Enter(static_cast<int>(l), static_cast<int>(i), 0);
        break;
      }
  }
}

std::string_view Animator::CurrentState(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  int s = layers_[static_cast<size_t>(layer)].state;
  // The view points into the state's own name, so it is valid only while states is left unchanged.
  return s >= 0 ? std::string_view(states[static_cast<size_t>(s)].name) : std::string_view{};
}

float Animator::NormalizedTime(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
  const Layer& l = layers_[static_cast<size_t>(layer)];
  if (l.state < 0) return 0;
  // Enter can store a time above 1: 1.25 reads as 0.25 in a looping state and as 1 in one that
  // plays once.
  return states[static_cast<size_t>(l.state)].loop ? l.time - std::floor(l.time) : std::min(l.time, 1.0f);
}

// Expects keys in time order. Times outside the keys give the first or last key unchanged.
AnimationKey Animator::Sample(const AnimationState& s, float t) const {
  if (s.keys.empty()) return {};
  if (t <= s.keys.front().time) return s.keys.front();
  for (size_t i = 1; i < s.keys.size(); ++i) {
    const AnimationKey& a = s.keys[i - 1];
    const AnimationKey& b = s.keys[i];
    if (t <= b.time) {
      // Between keys at 0 and 0.5, t = 0.125 gives u = 0.25. Rotations are blended as Euler
      // angles, so keys of 0 and 360 degrees make a full turn.
      float u = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1.0f;
      return {t, Vector3::Lerp(a.position, b.position, u), Vector3::Lerp(a.rotation, b.rotation, u),
              Vector3::Lerp(a.scale, b.scale, u)};
    }
  }
  return s.keys.back();
}

void Animator::Advance(float dt) {
  Prepare();
  for (Layer& l : layers_) {
    if (l.state < 0) continue;
    const AnimationState& s = states[static_cast<size_t>(l.state)];
    // Layer time is a fraction of the length: 0.5 s at speed 1 in a 2 s state adds 0.25. The lower
    // bound keeps a zero length from dividing by zero.
    l.time += dt * speed / std::max(1e-4f, s.length);
    // Taking off the floor also wraps backwards: with a negative speed, -0.1 becomes 0.9.
    if (s.loop) l.time -= std::floor(l.time);
    else l.time = std::min(l.time, 1.0f);
  }
  ApplyPose();
}

// A reflection in z leaves rotation about z as it is, so only x and y change sign.
AnimationKey Animator::Facing(AnimationKey k) const {
  if (mirrored) {
    k.position.z = -k.position.z;
    k.rotation.x = -k.rotation.x;
    k.rotation.y = -k.rotation.y;
  }
  return k;
}

void Animator::ApplyPose() {
  Vector3 pos;
  Quaternion rot;
  Vector3 scl = Vector3::One();
  for (const Layer& l : layers_) {
    if (l.state < 0) continue;
    AnimationKey k =
        Facing(Sample(states[static_cast<size_t>(l.state)], NormalizedTime(static_cast<int>(&l - layers_.data()))));
    pos += k.position;
    // Rotations combine in layer order, so swapping two layers can change the pose; positions add
    // and scales multiply, such as 1.5 and 2 to 3.
    rot = rot * Quaternion::Euler(k.rotation);
    scl = Vector3::Scale(scl, k.scale);
  }
  // Replace the offsets applied last time with the new ones, keeping any other motion.
  Transform& t = GetTransform();
  // A factor of about zero cannot be divided out, so the value is then kept as it is.
  auto div = [](float a, float b) { return std::fabs(b) > 1e-6f ? a / b : a; };
  Vector3 s = t.LocalScale();
  // An object at 10 with offset 2 stands at 12. If something else moves it by 3 to 15 and the new
  // offset is 4, it goes to 15 - 2 + 4 = 17.
  t.SetLocalPosition(t.LocalPosition() - appliedPosition_ + pos);
  // The old offset was multiplied on the right, so its inverse goes there too, before the new one.
  // Normalizing keeps rounding from building up over the frames.
  t.SetLocalRotation((t.LocalRotation() * appliedRotation_.Inverse() * rot).Normalized());
  t.SetLocalScale({div(s.x, appliedScale_.x) * scl.x, div(s.y, appliedScale_.y) * scl.y,
                   div(s.z, appliedScale_.z) * scl.z});
  appliedPosition_ = pos;
  appliedRotation_ = rot;
  appliedScale_ = scl;
}

void Animator::Update() { Advance(Time::DeltaTime()); }

void Animator::OnDisable() {
  // Take the offsets back off, so a parked object returns to its own pose.
  Transform& t = GetTransform();
  auto div = [](float a, float b) { return std::fabs(b) > 1e-6f ? a / b : a; };
  Vector3 s = t.LocalScale();
  t.SetLocalPosition(t.LocalPosition() - appliedPosition_);
  t.SetLocalRotation((t.LocalRotation() * appliedRotation_.Inverse()).Normalized());
  t.SetLocalScale({div(s.x, appliedScale_.x), div(s.y, appliedScale_.y), div(s.z, appliedScale_.z)});
  // Cleared so that a later ApplyPose or OnDisable does not take the same offsets off twice. The
  // layers keep their states and times, so Advance carries on from there.
  appliedPosition_ = {};
  appliedRotation_ = {};
  appliedScale_ = Vector3::One();
}

}  // namespace engine
