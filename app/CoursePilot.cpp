#include "app/CoursePilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WorldPose.h"
#include "engine/render/Animator.h"

namespace reef::app {
namespace {

constexpr float kHorizon = CoursePilot::kStep * (CoursePilot::kSamples - 1);
constexpr float kBerths[] = {0.3f, 0.16f, 0.06f};  // the clearance a path keeps, widest first
constexpr int kGridY = 13, kGridZ = 15;
constexpr std::string_view kTrap = "Trap";

engine::WorldShape Moved(engine::WorldShape s, engine::Vector3 d) {
  s.center += d;
  s.a += d;
  s.b += d;
  s.min += d;
  s.max += d;
  return s;
}

engine::WorldShape Grown(engine::WorldShape s, float m) {
  s.radius += m;
  s.half += engine::Vector3{m, m, m};
  s.min -= engine::Vector3{m, m, m};
  s.max += engine::Vector3{m, m, m};
  return s;
}

bool BoundsMeet(const engine::WorldShape& s, const engine::WorldShape& t) {
  return s.min.x <= t.max.x && t.min.x <= s.max.x && s.min.y <= t.max.y && t.min.y <= s.max.y &&
         s.min.z <= t.max.z && t.min.z <= s.max.z;
}

float Along(float from, float to, float t, float lag) {
  const float f = lag > 0 ? 1.0f - std::exp(-t / lag) : 1.0f;
  return from + (to - from) * f;
}

// ---- animation played forward -----------------------------------------------------------------

struct Offsets {
  engine::Vector3 position{};
  engine::Quaternion rotation{};
  engine::Vector3 scale{1, 1, 1};
};

// A state's pose at `t` (0..1), between its keys as the animator blends them.
engine::AnimationKey KeyAt(const engine::AnimationState& s, float t) {
  if (s.keys.empty()) return {};
  if (t <= s.keys.front().time) return s.keys.front();
  for (size_t i = 1; i < s.keys.size(); ++i) {
    const engine::AnimationKey& a = s.keys[i - 1];
    const engine::AnimationKey& b = s.keys[i];
    if (t <= b.time) {
      const float u = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1.0f;
      return {t, engine::Vector3::Lerp(a.position, b.position, u), engine::Vector3::Lerp(a.rotation, b.rotation, u),
              engine::Vector3::Lerp(a.scale, b.scale, u)};
    }
  }
  return s.keys.back();
}

const engine::AnimationState* StateNamed(const engine::Animator& a, std::string_view name, int layer) {
  for (const engine::AnimationState& s : a.states)
    if (s.layer == layer && s.name == name) return &s;
  return nullptr;
}

// What `a` adds to its object's pose `ahead` seconds from now; when `trapIn` ≥ 0 its trap state
// takes over that many seconds from now.
Offsets OffsetsAt(const engine::Animator& a, float ahead, float trapIn) {
  int layers = 0;
  for (const engine::AnimationState& s : a.states) layers = std::max(layers, s.layer + 1);
  Offsets o;
  for (int l = 0; l < layers; ++l) {
    const engine::AnimationState* s = StateNamed(a, a.CurrentState(l), l);
    float t = a.NormalizedTime(l), run = ahead;
    if (trapIn >= 0 && ahead >= trapIn)
      if (const engine::AnimationState* trap = StateNamed(a, kTrap, l)) {
        s = trap;
        t = 0;
        run = ahead - trapIn;
      }
    if (!s) continue;
    t += run * a.speed / std::max(1e-4f, s->length);
    t = s->loop ? t - std::floor(t) : std::min(t, 1.0f);
    const engine::AnimationKey k = KeyAt(*s, t);
    o.position += k.position;
    o.rotation = o.rotation * engine::Quaternion::Euler(k.rotation);
    o.scale = engine::Vector3::Scale(o.scale, k.scale);
  }
  return o;
}

float Divided(float a, float b) { return std::fabs(b) > 1e-6f ? a / b : a; }

// Seconds until the area's trap springs (when the area reaches the fish at x = 0), or -1 when
// it has none waiting.
float TrapIn(const engine::GameObject& area, float speed) {
  const engine::Animator* a = area.GetComponent<engine::Animator>();
  if (!a || a->GetBool(kTrap)) return -1;
  bool hasTrap = false;
  for (const engine::AnimationState& s : a->states) hasTrap = hasTrap || s.name == kTrap;
  const float x = area.GetTransform().Position().x;
  return hasTrap && x > 0 && speed > 0 ? x / speed : -1;
}

}  // namespace

engine::WorldShape CoursePilot::Predict(const engine::Collider& collider, const engine::GameObject& area, float ahead,
                                        float trapIn) {
  // The chain from the area down to the collider's object.
  const engine::Transform* chain[8];
  int n = 0;
  for (const engine::Transform* t = &collider.GetTransform(); t && n < 8; t = t->Parent()) {
    chain[n++] = t;
    if (&t->GetGameObject() == &area) break;
  }
  const engine::Transform* top = chain[n - 1]->Parent();
  engine::WorldPose pose = top ? engine::WorldPose::Of(*top) : engine::WorldPose{};
  for (int i = n - 1; i >= 0; --i) {
    const engine::Transform& t = *chain[i];
    engine::Vector3 p = t.LocalPosition(), s = t.LocalScale();
    engine::Quaternion r = t.LocalRotation();
    const engine::Animator* a = t.GetGameObject().GetComponent<engine::Animator>();
    if (a && a->Enabled() && ahead > 0) {
      const Offsets now = OffsetsAt(*a, 0, -1);
      const Offsets then = OffsetsAt(*a, ahead, &t.GetGameObject() == &area ? trapIn : -1.0f);
      p = p - now.position + then.position;
      r = (r * now.rotation.Inverse() * then.rotation).Normalized();
      s = {Divided(s.x, now.scale.x) * then.scale.x, Divided(s.y, now.scale.y) * then.scale.y,
           Divided(s.z, now.scale.z) * then.scale.z};
    }
    pose = pose.Child(p, r, s);
  }
  return collider.ShapeAt(pose);
}

void CoursePilot::See(const std::vector<engine::GameObject*>& areas, float speed) {
  volumes_.clear();
  scallops_.clear();
  const float reach = speed * kHorizon + 4.0f;
  for (engine::GameObject* area : areas) {
    if (!area || !area->ActiveInHierarchy()) continue;
    const float trapIn = TrapIn(*area, speed);
    scratch_.clear();
    area->CollectInChildren(scratch_, false);
    for (engine::Collider* c : scratch_) {
      if (!c->IsLive()) continue;
      const engine::GameObject& o = c->GetGameObject();
      const engine::WorldShape now = c->ComputeWorldShape();
      if (o.Name() == "Scallop") {
        scallops_.push_back(now.center);
        continue;
      }
      if (now.max.x < -3.0f || now.min.x > reach) continue;  // behind the fish, or beyond the look ahead
      Volume& v = volumes_.emplace_back();
      v.object = &o;
      v.at[0] = now;
      for (int k = 1; k < kSamples; ++k) v.at[static_cast<size_t>(k)] = Predict(*c, *area, kStep * static_cast<float>(k), trapIn);
    }
  }
}

float CoursePilot::FirstContact(const engine::WorldShape& body, engine::Vector3 from, float y, float z, float speed,
                                float lag, float margin) const {
  const engine::WorldShape grown = Grown(body, margin);
  for (int k = 0; k < kSamples; ++k) {
    const float t = kStep * static_cast<float>(k);
    const engine::Vector3 d{speed * t, Along(from.y, y, t, lag) - from.y, Along(from.z, z, t, lag) - from.z};
    const engine::WorldShape at = Moved(grown, d);
    for (const Volume& v : volumes_) {
      const engine::WorldShape& shape = v.at[static_cast<size_t>(k)];
      if (BoundsMeet(at, shape) && engine::Overlaps(at, shape)) return t;
    }
  }
  return std::numeric_limits<float>::max();
}

CoursePilot::Plan CoursePilot::Choose(const engine::WorldShape& body, engine::Vector3 position,
                                      engine::Vector3 heading, float speed, float lag) {
  struct Candidate {
    float y, z;
  };
  Candidate cands[kGridY * kGridZ + 1];
  int n = 0;
  cands[n++] = {std::clamp(heading.y, -kMaxY, kMaxY), std::clamp(heading.z, -kMaxZ, kMaxZ)};
  for (int i = 0; i < kGridY; ++i)
    for (int j = 0; j < kGridZ; ++j)
      cands[n++] = {-kMaxY + 2 * kMaxY * static_cast<float>(i) / (kGridY - 1),
                    -kMaxZ + 2 * kMaxZ * static_cast<float>(j) / (kGridZ - 1)};

  auto bonus = [&](const Candidate& c) {
    float b = 0;
    for (const engine::Vector3& s : scallops_) {
      if (s.x < position.x || s.x > position.x + speed * kHorizon) continue;
      const float t = (s.x - position.x) / speed;
      const float dy = Along(position.y, c.y, t, lag) - s.y, dz = Along(position.z, c.z, t, lag) - s.z;
      if (dy * dy + dz * dz < 0.36f) b += 2.5f;
    }
    return b;
  };
  auto cost = [&](const Candidate& c) {
    const float dy = c.y - heading.y, dz = c.z - heading.z;
    return std::sqrt(dy * dy + dz * dz) + 0.15f * (std::fabs(c.y) + 0.5f * std::fabs(c.z)) - bonus(c);
  };

  for (float margin : kBerths) {
    int best = -1;
    float bestCost = std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i) {
      if (FirstContact(body, position, cands[i].y, cands[i].z, speed, lag, margin) <= kHorizon) continue;
      const float c = cost(cands[i]);
      if (c < bestCost) bestCost = c, best = i;
    }
    if (best >= 0) return {{position.x, cands[best].y, cands[best].z}, margin == kBerths[0], margin};
  }
  // Every path meets something: the one that meets it latest.
  int best = 0;
  float latest = -1;
  for (int i = 0; i < n; ++i) {
    const float t = FirstContact(body, position, cands[i].y, cands[i].z, speed, lag, 0);
    if (t > latest) latest = t, best = i;
  }
  return {{position.x, cands[best].y, cands[best].z}, false, -1};
}

std::string CoursePilot::Touching(const engine::WorldShape& body) const {
  const engine::GameObject* nearest = nullptr;
  float nearestDist = 1.5f;
  for (const Volume& v : volumes_) {
    if (engine::Overlaps(Grown(body, 0.02f), v.at[0])) return v.object->Name();
    const float d = (v.at[0].center - body.center).Length();
    if (d < nearestDist) nearestDist = d, nearest = v.object;
  }
  return nearest ? nearest->Name() : std::string();
}

}  // namespace reef::app
