#include "app/CoursePilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace reef::app {
namespace {

constexpr float kStep = 0.1f;        // seconds between the checked points of a path
constexpr int kSamples = 16;         // points of a path: 1.5 s ahead
constexpr float kHorizon = kStep * (kSamples - 1);
constexpr float kBerth = 0.3f;       // the clearance a safe path keeps
constexpr float kTightBerth = 0.08f; // when nothing keeps the full one
constexpr int kGridY = 13, kGridZ = 15;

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

}  // namespace

void CoursePilot::See(const std::vector<engine::GameObject*>& areas) {
  volumes_.clear();
  scallops_.clear();
  for (engine::GameObject* area : areas) {
    if (!area || !area->ActiveInHierarchy()) continue;
    scratch_.clear();
    area->CollectInChildren(scratch_, false);
    for (engine::Collider* c : scratch_) {
      if (!c->IsLive()) continue;
      const engine::GameObject& o = c->GetGameObject();
      if (o.Name() == "Scallop") {
        scallops_.push_back(c->ComputeWorldShape().center);
        continue;
      }
      volumes_.push_back({c->ComputeWorldShape(), &o});
    }
  }
}

float CoursePilot::FirstContact(const engine::WorldShape& body, engine::Vector3 from, float y, float z, float speed,
                                float lag, float margin) const {
  const engine::WorldShape grown = Grown(body, margin);
  const float reach = speed * kHorizon;
  for (int k = 0; k < kSamples; ++k) {
    const float t = kStep * static_cast<float>(k);
    const engine::Vector3 d{speed * t, Along(from.y, y, t, lag) - from.y, Along(from.z, z, t, lag) - from.z};
    const engine::WorldShape at = Moved(grown, d);
    for (const Volume& v : volumes_) {
      if (v.shape.max.x < grown.min.x || v.shape.min.x > grown.max.x + reach) continue;
      if (BoundsMeet(at, v.shape) && engine::Overlaps(at, v.shape)) return t;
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

  for (float margin : {kBerth, kTightBerth}) {
    int best = -1;
    float bestCost = std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i) {
      if (FirstContact(body, position, cands[i].y, cands[i].z, speed, lag, margin) <= kHorizon) continue;
      const float c = cost(cands[i]);
      if (c < bestCost) bestCost = c, best = i;
    }
    if (best >= 0) return {{position.x, cands[best].y, cands[best].z}, margin == kBerth};
  }
  // Every path meets something: the one that meets it latest.
  int best = 0;
  float latest = -1;
  for (int i = 0; i < n; ++i) {
    const float t = FirstContact(body, position, cands[i].y, cands[i].z, speed, lag, 0);
    if (t > latest) latest = t, best = i;
  }
  return {{position.x, cands[best].y, cands[best].z}, false};
}

std::string CoursePilot::Touching(const engine::WorldShape& body) const {
  const engine::GameObject* nearest = nullptr;
  float nearestDist = 1.5f;
  for (const Volume& v : volumes_) {
    if (engine::Overlaps(Grown(body, 0.02f), v.shape)) return v.object->Name();
    const float d = (v.shape.center - body.center).Length();
    if (d < nearestDist) nearestDist = d, nearest = v.object;
  }
  return nearest ? nearest->Name() : std::string();
}

}  // namespace reef::app
