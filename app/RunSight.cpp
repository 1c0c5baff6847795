#include "app/RunSight.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"

namespace reef::app {

// An obstacle is a drawn volume; its seabed shadow shares its layer but has none.
bool RunSight::IsVolume(const engine::MeshRenderer& r) {
  auto [it, fresh] = volume_.try_emplace(&r, false);
  if (fresh) it->second = r.GetGameObject().GetComponent<engine::Collider>() != nullptr;
  return it->second;
}

const RunSight::Frame& RunSight::Look(engine::Engine& engine, const engine::Camera& camera,
                                      const engine::MeshRenderer* fish, int obstacleLayer, double now) {
  frame_ = {};
  engine::RenderPipeline* pipeline = engine.Rendering().Pipeline();
  if (!pipeline) return frame_;
  probe_.width = kWidth;
  probe_.height = kHeight;
  pipeline->Probe(camera, fish, probe_);
  const engine::SceneLighting& lighting = engine.Rendering().Lighting();
  // Nearer than the fish's centre along the view: what has passed it.
  const float fishDepth = fish ? camera.WorldToViewSpace(fish->GetTransform().Position()).z : 0.0f;
  int passed = 0;
  cells_.clear();
  for (size_t c = 0; c < probe_.top.size(); ++c) {
    const bool fishHere = probe_.subject[c] != 0;
    frame_.fishCells += fishHere;
    const engine::MeshRenderer* top = probe_.top[c];
    if (!top || top->GetGameObject().Layer() != obstacleLayer || !IsVolume(*top)) continue;
    if (fish && probe_.depth[c] < fishDepth) {
      ++passed;
      frame_.fishCovered += fishHere;
    } else if (lighting.FogFactor(probe_.depth[c]) >= kSeenFog) {
      ++cells_[&top->GetGameObject()];
    }
  }
  frame_.passedCover = static_cast<float>(passed) / static_cast<float>(kWidth * kHeight);

  seen_.clear();
  for (auto it = since_.begin(); it != since_.end();) {
    auto c = cells_.find(it->first);
    it = c == cells_.end() || c->second < kSeenCells ? since_.erase(it) : std::next(it);
  }
  for (const auto& [object, cells] : cells_) {
    if (cells < kSeenCells) continue;
    const double since = since_.try_emplace(object, now).first->second;
    seen_.push_back({object, since, cells});
  }
  // A fixed order, so that what the model does with them does not depend on the hash table.
  std::sort(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) {
    if (a.since != b.since) return a.since < b.since;
    const engine::Vector3 pa = a.object->GetTransform().Position(), pb = b.object->GetTransform().Position();
    return pa.x != pb.x ? pa.x < pb.x : pa.z != pb.z ? pa.z < pb.z : pa.y < pb.y;
  });

  ++totals_.frames;
  totals_.passedCover += frame_.passedCover;
  totals_.worstCover = std::max(totals_.worstCover, frame_.passedCover);
  totals_.fishCovered += frame_.fishCovered;
  totals_.framesFishCovered += frame_.fishCovered > 0;
  return frame_;
}

double RunSight::SeenFor(const engine::GameObject* object, double now) const {
  auto it = since_.find(object);
  return it == since_.end() ? 0.0 : now - it->second;
}

}  // namespace reef::app
