/*
 * Projects world points to viewport and pixel coordinates, and keeps an attached camera listed in
 * the engine's render registry until it is destroyed. Both projections first go through
 * WorldToViewSpace, then divide by depth and flip y so that it grows downwards. The end of the
 * file describes the camera's properties to the component registry.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

// registry_ is left out on purpose of the list: a copy is not registered until its own OnAttach
// adds it.
Camera::Camera(const Camera& o)
    : Behaviour(o),
      fieldOfView_(o.fieldOfView_),
      near_(o.near_),
      far_(o.far_),
      background_(o.background_),
      clear_(o.clear_),
      depth_(o.depth_),
      cullingMask_(o.cullingMask_),
      viewport_(o.viewport_),
      nearFade_(o.nearFade_) {}

Camera::~Camera() {
  // Only OnAttach sets registry_, so a camera that was never attached has no list to leave. Once
  // listed, it must be removed here, or the registry would keep a dangling pointer.
  if (registry_) RenderRegistry::Remove(registry_->cameras_, this);
}

void Camera::OnAttach() {
  registry_ = &GetEngine().Rendering();
  registry_->cameras_.push_back(this);
}

Camera* Camera::Main() {
  Engine* e = Engine::Current();
  // Null when there is no current engine, so callers have to check the result.
  return e ? e->Rendering().MainCamera() : nullptr;
}

Vector3 Camera::WorldToViewSpace(Vector3 world) const {
  const Transform& t = GetTransform();
  // Undoes the position first and the rotation second; the transform's scale plays no part.
  return t.Rotation().Inverse() * (world - t.Position());
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 v = WorldToViewSpace(world);
  float f = 1.0f / std::tan(fieldOfView_ * kDeg2Rad * 0.5f);
  float aspect = 16.0f / 9.0f;  // the default window shape when nothing is drawn yet
  if (RenderDevice* d = registry_ ? registry_->Device() : nullptr; d && d->Height() > 0 && viewport_.height > 0)
    aspect = viewport_.width * static_cast<float>(d->Width()) /
             (viewport_.height * static_cast<float>(d->Height()));
  // Keeps the division finite for a point in the camera's own plane. The returned z is still the
  // real depth; when it is negative, x and y come out flipped, so callers need its sign.
  float z = std::fabs(v.z) > 1e-6f ? v.z : 1e-6f;
  // With a 90 degree field of view f is 1, so at aspect 2 the view point (2, 1, 2) gives (0.75,
  // 0.25, 2).
  return {0.5f + 0.5f * v.x * f / (aspect * z), 0.5f - 0.5f * v.y * f / z, v.z};
}

// Takes the target size from the caller and so needs no device. For 800 by 600 and a viewport
// covering the right half, vw is 400 and a point straight ahead lands at x = 400 + 0.5 * 400 =
// 600, y = 300.
Vector3 Camera::WorldToScreenPoint(Vector3 world, int width, int height) const {
  Vector3 v = WorldToViewSpace(world);
  float vw = viewport_.width * static_cast<float>(width);
  float vh = viewport_.height * static_cast<float>(height);
  float f = 1.0f / std::tan(fieldOfView_ * kDeg2Rad * 0.5f);
  float aspect = vh > 0 ? vw / vh : 1.0f;
  float z = std::fabs(v.z) > 1e-6f ? v.z : 1e-6f;
  return {viewport_.x * static_cast<float>(width) + (0.5f + 0.5f * v.x * f / (aspect * z)) * vw,
          viewport_.y * static_cast<float>(height) + (0.5f - 0.5f * v.y * f / z) * vh, v.z};
}

}  // namespace engine

#include "engine/asset/ComponentRegistry.h"

namespace engine {
ENGINE_REGISTER_COMPONENT(Camera, t) {
  t.Property("fieldOfView", &Camera::FieldOfView, &Camera::SetFieldOfView);
  t.Property("nearClipPlane", &Camera::NearClipPlane, &Camera::SetNearClipPlane);
  t.Property("farClipPlane", &Camera::FarClipPlane, &Camera::SetFarClipPlane);
  t.Property("backgroundColor", &Camera::BackgroundColor, &Camera::SetBackgroundColor);
  t.Property("depth", &Camera::Depth, &Camera::SetDepth);
  t.Property("cullingMask", &Camera::CullingMask, &Camera::SetCullingMask);
  t.Property("viewport", &Camera::Viewport, &Camera::SetViewport);
  // "SolidColor", "DepthOnly" or "Nothing".
  t.Property(
      "clearFlags",
      [](const Camera& c) -> std::string {
        switch (c.GetClearFlags()) {
          case Camera::ClearFlags::SolidColor: return "SolidColor";
          case Camera::ClearFlags::DepthOnly: return "DepthOnly";
          case Camera::ClearFlags::Nothing: return "Nothing";
        }
        return "SolidColor";
      },
      [](Camera& c, const std::string& v) {
        // Names must match exactly; any other text throws and leaves the flags as they were.
        if (v == "SolidColor") c.SetClearFlags(Camera::ClearFlags::SolidColor);
        else if (v == "DepthOnly") c.SetClearFlags(Camera::ClearFlags::DepthOnly);
        else if (v == "Nothing") c.SetClearFlags(Camera::ClearFlags::Nothing);
        else throw FieldError("clearFlags is SolidColor, DepthOnly or Nothing, not " + v);
      });
}
}  // namespace engine
