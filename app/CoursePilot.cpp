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
constexpr float kBerths[] = {0.25f, 0.12f, 0.03f};  // the clearance kept, widest first
constexpr int kBerthCount = static_cast<int>(std::size(kBerths));
constexpr float kHomeY = -0.2f;  // the play position's height: the middle the fish drifts back to
constexpr std::string_view kTrap = "Trap";

// The cell offsets one moment's glide reaches (a disc of kReach cells).
struct Offset {
  int dy, dz;
};
constexpr int kDiscSize = [] {
  int n = 0;
  for (int dy = -CoursePilot::kReach; dy <= CoursePilot::kReach; ++dy)
    for (int dz = -CoursePilot::kReach; dz <= CoursePilot::kReach; ++dz)
      if (dy * dy + dz * dz <= CoursePilot::kReach * CoursePilot::kReach) ++n;
  return n;
}();
constexpr std::array<Offset, kDiscSize> kDisc = [] {
  std::array<Offset, kDiscSize> d{};
  int n = 0;
  for (int dy = -CoursePilot::kReach; dy <= CoursePilot::kReach; ++dy)
    for (int dz = -CoursePilot::kReach; dz <= CoursePilot::kReach; ++dz)
      if (dy * dy + dz * dz <= CoursePilot::kReach * CoursePilot::kReach) d[static_cast<size_t>(n++)] = {dy, dz};
  return d;
}();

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


// A box whose axes are the world's (in any order): it is its own bounds.
bool Upright(const engine::WorldShape& s) {
  if (s.kind != engine::ColliderShape::Box) return false;
  for (const engine::Vector3& a : s.axis)
    if (std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}) < 0.9999f) return false;
  return true;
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
    t = s->loop ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
    const engine::AnimationKey k = a.Facing(KeyAt(*s, t));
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
    if (a && a->Enabled() && ahead != 0) {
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

void CoursePilot::See(const std::vector<engine::GameObject*>& objects, float speed,
                      const std::unordered_set<const engine::GameObject*>* known, int knownLayer, float lateBy) {
  volumes_.clear();
  scallops_.clear();
  const float reach = speed * kHorizon + 4.0f;
  for (engine::GameObject* area : objects) {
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
      if (known && o.Layer() == knownLayer && !known->contains(&o)) continue;  // not seen
      Volume& v = volumes_.emplace_back();
      v.object = &o;
      v.at[0] = now;
      bool moves = trapIn >= 0;
      for (const engine::Transform* t = &c->GetTransform(); t && !moves; t = t->Parent()) {
        moves = t->GetGameObject().GetComponent<engine::Animator>() != nullptr;
        if (&t->GetGameObject() == area) break;
      }
      for (int k = 0; k < kSamples; ++k) {
        if (k == 0 && lateBy <= 0) continue;
        const float ahead = kStep * static_cast<float>(k) - lateBy;
        v.at[static_cast<size_t>(k)] = moves ? Predict(*c, *area, ahead, trapIn < 0 ? trapIn : trapIn + lateBy) : now;
      }
    }
  }
}

void CoursePilot::Levels(const engine::WorldShape& body, engine::Vector3 position, float speed, float sweep) {
  for (int k = 1; k < kSamples; ++k) {
    std::uint8_t* level = &levels_[static_cast<size_t>(k) * kCells];
    std::fill(level, level + kCells, std::uint8_t{0});
    const engine::WorldShape ahead = Moved(body, {speed * kStep * static_cast<float>(k), 0, 0});
    engine::WorldShape grown[kBerthCount];
    for (int i = 0; i < kBerthCount; ++i) grown[i] = Grown(ahead, sweep + kBerths[i]);
    const engine::WorldShape& widest = grown[0];
    // The body's bounds about the cell it stands on.
    const float hz = (widest.max.z - widest.min.z) * 0.5f;
    const float offY = (widest.max.y + widest.min.y) * 0.5f - position.y, offZ = (widest.max.z + widest.min.z) * 0.5f - position.z;
    for (const Volume& v : volumes_) {
      const engine::WorldShape& s = v.at[static_cast<size_t>(k)];
      if (s.max.x < widest.min.x || s.min.x > widest.max.x) continue;
      const int z0 = std::max(0, static_cast<int>(std::floor((s.min.z - hz - offZ + kMaxZ) / kCell)));
      const int z1 = std::min(kNz - 1, static_cast<int>(std::ceil((s.max.z + hz - offZ + kMaxZ) / kCell)));
      if (z0 > z1) continue;
      if (Upright(s)) {
        // A box along the world's axes (the ground's bounds, most walls): the body's bounds
        // meet it over a rectangle of cells.
        for (int i = 0; i < kBerthCount; ++i) {
          const engine::WorldShape& g = grown[i];
          const float gy = (g.max.y - g.min.y) * 0.5f, gz = (g.max.z - g.min.z) * 0.5f;
          const int y0 = std::max(0, static_cast<int>(std::ceil((s.min.y - gy - offY - kMinY) / kCell)));
          const int y1 = std::min(kNy - 1, static_cast<int>(std::floor((s.max.y + gy - offY - kMinY) / kCell)));
          const int za = std::max(0, static_cast<int>(std::ceil((s.min.z - gz - offZ + kMaxZ) / kCell)));
          const int zb = std::min(kNz - 1, static_cast<int>(std::floor((s.max.z + gz - offZ + kMaxZ) / kCell)));
          for (int iy = y0; iy <= y1; ++iy)
            for (int iz = za; iz <= zb; ++iz) {
              std::uint8_t& l = level[iy * kNz + iz];
              l = std::max(l, static_cast<std::uint8_t>(i + 1));
            }
        }
        continue;
      }
      auto touches = [&](int i, int iy, int iz) {
        return engine::Overlaps(Moved(grown[i], {0, Y(iy) - position.y, Z(iz) - position.z}), s);
      };
      // The places where the body meets a volume form a convex region around the volume's
      // centre (both shapes are convex): along a row its cells are one run, and its rows are one
      // run from the row of the centre. Each row's run is found from its ends inwards, the
      // narrower berths' runs inside the wider ones'.
      auto row = [&](int iy) {
        int lo = z0, hi = z1;
        for (int i = 0; i < kBerthCount; ++i) {
          while (lo <= hi && !touches(i, iy, lo)) ++lo;
          while (hi >= lo && !touches(i, iy, hi)) --hi;
          if (lo > hi) return i > 0;
          for (int iz = lo; iz <= hi; ++iz) {
            std::uint8_t& l = level[iy * kNz + iz];
            l = std::max(l, static_cast<std::uint8_t>(i + 1));
          }
        }
        return true;
      };
      const int seed = std::clamp(static_cast<int>(std::lround((s.center.y - offY - kMinY) / kCell)), 0, kNy - 1);
      for (int iy = seed; iy < kNy && row(iy); ++iy) {
      }
      for (int iy = seed - 1; iy >= 0 && row(iy); --iy) {
      }
    }
  }
}

void CoursePilot::Depths(int berth) {
  for (int k = kSamples - 1; k >= 1; --k) {
    const std::uint8_t* level = &levels_[static_cast<size_t>(k) * kCells];
    std::uint8_t* d = &depth_[static_cast<size_t>(k) * kCells];
    const std::uint8_t* next = k + 1 < kSamples ? &depth_[static_cast<size_t>(k + 1) * kCells] : nullptr;
    for (int iy = 0; iy < kNy; ++iy)
      for (int iz = 0; iz < kNz; ++iz) {
        const int c = iy * kNz + iz;
        if (level[c] > berth) {  // blocked at this berth
          d[c] = 0;
          continue;
        }
        std::uint8_t best = 0;
        if (next)
          for (const Offset& o : kDisc) {
            const int y = iy + o.dy, z = iz + o.dz;
            if (y >= 0 && y < kNy && z >= 0 && z < kNz) best = std::max(best, next[y * kNz + z]);
          }
        d[c] = static_cast<std::uint8_t>(best + 1);
      }
  }
}

CoursePilot::Plan CoursePilot::Choose(const engine::WorldShape& body, engine::Vector3 position,
                                      engine::Vector3 heading, float speed, float lag) {
  // Between two moments the body sweeps the way from one to the next: grown by half of it.
  const float sweep = 0.5f * std::hypot(speed * kStep, static_cast<float>(kReach) * kCell);
  // Where the fish is at the next moment if the heading stays, and the cells it can reach then.
  const float follow = lag > 0 ? 1.0f - std::exp(-kStep / lag) : 1.0f;
  const float keepY = position.y + (heading.y - position.y) * follow, keepZ = position.z + (heading.z - position.z) * follow;
  const float reach = (static_cast<float>(kReach) + 0.5f) * kCell;
  const int cy = static_cast<int>(std::lround((position.y - kMinY) / kCell));
  const int cz = static_cast<int>(std::lround((position.z + kMaxZ) / kCell));

  // The goal: the next scallop ahead that can be reached and left alive, else the middle.
  float goalY = kHomeY, goalZ = 0;
  int bestCell = -1;
  float berth = -1;
  int bestDepth = -1;
  Levels(body, position, speed, sweep);
  for (int i = 0; i < kBerthCount; ++i) {
    Depths(i);
    const std::uint8_t* d1 = &depth_[static_cast<size_t>(kCells)];
    bool any = false;
    for (const Offset& o : kDisc) {
      const int y = cy + o.dy, z = cz + o.dz;
      if (y >= 0 && y < kNy && z >= 0 && z < kNz && d1[y * kNz + z] == kSamples - 1) any = true;
    }
    if (!any && i + 1 < kBerthCount) continue;
    if (!any) break;  // none lasts: the longest at the narrowest berth
    berth = kBerths[i];
    float nearest = std::numeric_limits<float>::max();
    for (const engine::Vector3& s : scallops_) {
      const float t = (s.x - position.x) / std::max(speed, 1e-3f);
      const int k = static_cast<int>(std::lround(t / kStep));
      if (k < 2 || k >= kSamples || s.x >= nearest) continue;
      const int sy = static_cast<int>(std::lround((s.y - kMinY) / kCell)), sz = static_cast<int>(std::lround((s.z + kMaxZ) / kCell));
      if (sy < 0 || sy >= kNy || sz < 0 || sz >= kNz) continue;
      if (depth_[static_cast<size_t>(k) * kCells + static_cast<size_t>(sy * kNz + sz)] != kSamples - k) continue;
      if (std::hypot(s.y - position.y, s.z - position.z) > static_cast<float>(kReach) * kCell / kStep * t) continue;
      nearest = s.x;
      goalY = s.y;
      goalZ = s.z;
    }
    break;
  }

  const std::uint8_t* d1 = &depth_[static_cast<size_t>(kCells)];
  float bestCost = std::numeric_limits<float>::max();
  for (int iy = std::max(0, cy - kReach - 1); iy <= std::min(kNy - 1, cy + kReach + 1); ++iy)
    for (int iz = std::max(0, cz - kReach - 1); iz <= std::min(kNz - 1, cz + kReach + 1); ++iz) {
      if (std::hypot(Y(iy) - position.y, Z(iz) - position.z) > reach) continue;
      const int c = iy * kNz + iz;
      const int depth = d1[c];
      if (depth < bestDepth) continue;
      const float cost = std::hypot(Y(iy) - goalY, Z(iz) - goalZ) + 0.5f * std::hypot(Y(iy) - keepY, Z(iz) - keepZ);
      if (depth > bestDepth || cost < bestCost) {
        bestDepth = depth;
        bestCost = cost;
        bestCell = c;
      }
    }
  if (bestCell < 0) return {heading, -1, heading};
  // The heading that brings the fish to the chosen cell by the next moment.
  const float y = Y(bestCell / kNz), z = Z(bestCell % kNz);
  const float gain = lag > 0 ? lag / kStep : 1.0f;
  return {{position.x, position.y + (y - position.y) * gain, position.z + (z - position.z) * gain}, berth,
          {position.x, y, z}};
}

engine::WorldShape CoursePilot::Shifted(engine::WorldShape s, engine::Vector3 d) { return Moved(s, d); }

std::string CoursePilot::Touching(const engine::WorldShape& body) const {
  const engine::GameObject* o = TouchingObject(body);
  return o ? o->Name() : std::string();
}

const engine::GameObject* CoursePilot::TouchingObject(const engine::WorldShape& body) const {
  const engine::GameObject* nearest = nullptr;
  float nearestDist = 1.5f;
  for (const Volume& v : volumes_) {
    if (engine::Overlaps(Grown(body, 0.02f), v.at[0])) return v.object;
    const float d = (v.at[0].center - body.center).Length();
    if (d < nearestDist) nearestDist = d, nearest = v.object;
  }
  return nearest;
}

}  // namespace reef::app
