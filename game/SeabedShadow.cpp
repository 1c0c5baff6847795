#include "game/SeabedShadow.h"

#include <algorithm>
#include <cmath>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace reef {
namespace {

constexpr const char* kPatchName = "SeabedShadow";

// A flat disc of unit width, lying on the x-z plane.
engine::Shape Disc() {
  engine::Shape s;
  s.kind = engine::ShapeKind::Ellipsoid;
  s.size = {1.0f, 0.01f, 1.0f};
  s.segments = 12;
  s.rings = 2;
  s.color = engine::Color{0.02f, 0.06f, 0.09f, 1};
  return s;
}

}  // namespace

void SeabedShadow::Awake() {
  for (engine::Transform* child : GetTransform().Children())
    if (child->GetGameObject().Name() == kPatchName) patch_ = child;  // a copy brought its own
  if (patch_) return;
  engine::GameObject& patch = *GetGameObject().GetScene().CreateObject(kPatchName, &GetTransform(), true);
  patch.SetLayer(GetGameObject().Layer());  // it fades with its object once that has passed
  auto* r = patch.AddComponent<engine::MeshRenderer>();
  r->SetShape(Disc());
  r->GetMaterial().lit = false;
  r->GetMaterial().color.a = opacity;
  r->GetMaterial().depthOffset = -2.0f;  // over the seabed it lies on
  patch_ = &patch.GetTransform();
  LateUpdate();
}

void SeabedShadow::LateUpdate() {
  if (!patch_) return;
  engine::Transform& self = GetTransform();
  const engine::Vector3 at = self.Position();
  // As wide as the volume seen from above (the object itself when it has none).
  engine::Vector3 size{0.6f, 0, 0.6f};
  if (auto* body = GetGameObject().GetComponent<engine::Collider>()) {
    const engine::WorldShape shape = body->ComputeWorldShape();
    size = {shape.max.x - shape.min.x, 0, shape.max.z - shape.min.z};
  }
  const float height = std::max(0.0f, at.y - seabedY);
  const float shrink = 1.0f / (1.0f + height / (2.0f * fadeHeight));
  patch_->SetPosition({at.x, seabedY, at.z});
  patch_->SetRotation(engine::Quaternion::Identity());
  const engine::Vector3 parent = self.LossyScale();
  auto local = [](float want, float scale) { return std::fabs(scale) > 1e-6f ? want / scale : want; };
  patch_->SetLocalScale({local(size.x * shrink, parent.x), local(1.0f, parent.y), local(size.z * shrink, parent.z)});
  if (auto* r = patch_->GetGameObject().GetComponent<engine::MeshRenderer>())
    r->GetMaterial().color.a = opacity / (1.0f + height / fadeHeight);
}

ENGINE_REGISTER_COMPONENT(SeabedShadow, t) {
  t.Field("seabedY", &SeabedShadow::seabedY);
  t.Field("opacity", &SeabedShadow::opacity);
  t.Field("fadeHeight", &SeabedShadow::fadeHeight);
}

}  // namespace reef
