#pragma once
// Camera: a perspective view of the scene (field of view, near and far planes, viewport), what it
// clears (colour, nothing else, or nothing at all), its depth order and the layers it shows.
// Every camera whose object is active and which is enabled renders, lowest depth first.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {

class RenderRegistry;

class Camera : public Behaviour {
  ENGINE_COMPONENT(Camera)
 public:
  // DepthOnly and Nothing both draw over what earlier cameras drew (the painter's sort needs
  // no depth buffer to clear).
  enum class ClearFlags { SolidColor, DepthOnly, Nothing };

  Camera() = default;
  Camera(const Camera& o);
  ~Camera() override;
  void OnAttach() override;

  float FieldOfView() const { return fieldOfView_; }  // vertical, degrees
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float NearClipPlane() const { return near_; }
  void SetNearClipPlane(float d) { near_ = d; }
  float FarClipPlane() const { return far_; }
  void SetFarClipPlane(float d) { far_ = d; }
  Color BackgroundColor() const { return background_; }
  void SetBackgroundColor(Color c) { background_ = c; }
  ClearFlags GetClearFlags() const { return clear_; }
  void SetClearFlags(ClearFlags f) { clear_ = f; }
  float Depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }
  // Bit i set: objects on layer i are drawn.
  std::uint32_t CullingMask() const { return cullingMask_; }
  void SetCullingMask(std::uint32_t mask) { cullingMask_ = mask; }
  // Objects that come close to the camera fade out instead of filling the view: triangles of
  // the layers in `layers` lose opacity as their view depth falls from depth + width to depth
  // and are cut off nearer than depth. Layers 0: no fade.
  struct NearFade {
    std::uint32_t layers = 0;
    float depth = 0;
    float width = 0;
  };
  const NearFade& GetNearFade() const { return nearFade_; }
  void SetNearFade(NearFade fade) { nearFade_ = fade; }

  // Normalised viewport (0..1 of the output, from the top-left corner).
  Rect Viewport() const { return viewport_; }
  void SetViewport(Rect r) { viewport_ = r; }

  bool IsRendering() const { return IsActiveAndEnabled() && !IsDestroyed(); }

  // A world point in view space: x right, y up, z the depth along the view direction.
  Vector3 WorldToViewSpace(Vector3 world) const;
  // A world point in output pixels (origin top-left, y down) for an output of width x height;
  // z is the view depth (negative behind the camera).
  Vector3 WorldToScreenPoint(Vector3 world, int width, int height) const;
  // The same in the viewport's 0..1 coordinates (origin top-left).
  Vector3 WorldToViewportPoint(Vector3 world) const;

  // The main camera of the current engine (RenderRegistry::MainCamera); every camera of an
  // engine: engine.Rendering().Cameras().
  static Camera* Main();

 private:
  RenderRegistry* registry_ = nullptr;
  float fieldOfView_ = 60.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  Color background_{0.19f, 0.3f, 0.47f, 1};
  ClearFlags clear_ = ClearFlags::SolidColor;
  float depth_ = 0;
  std::uint32_t cullingMask_ = 0xFFFFFFFFu;
  Rect viewport_{0, 0, 1, 1};
  NearFade nearFade_;
};

}  // namespace engine
