#pragma once
// ManualTranslate2D: moves its object by the frame's drag delta. Translate(delta) is called once
// per frame with drag input (DragRecognizer); the game's steering extends it and intercepts the
// movement. The movement: with Scale DeltaTime the delta is first multiplied by the frame time,
// then the object moves by DirectionA × delta.x × Multiplier and by DirectionB × delta.y ×
// Multiplier, both in Space.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

class DragRecognizer;

class ManualTranslate2D : public Behaviour {
  ENGINE_COMPONENT(ManualTranslate2D)

 public:
  enum class ScaleType { None, DeltaTime };

  ManualTranslate2D() = default;
  ManualTranslate2D(const ManualTranslate2D& o);
  ~ManualTranslate2D() override;
  void OnAttach() override;

  ScaleType Scale() const { return scale_; }
  void SetScale(ScaleType scale) { scale_ = scale; }
  Transform::Space Space() const { return space_; }
  void SetSpace(Transform::Space space) { space_ = space; }
  Vector3 DirectionA() const { return directionA_; }
  void SetDirectionA(Vector3 d) { directionA_ = d; }
  Vector3 DirectionB() const { return directionB_; }
  void SetDirectionB(Vector3 d) { directionB_ = d; }
  float Multiplier() const { return multiplier_; }
  void SetMultiplier(float m) { multiplier_ = m; }

  // The frame's drag delta (reference pixels, x to the right, y up).
  virtual void Translate(Vector2 delta);

  // Every attached component of an engine: engine.Drags().Translations().

 private:
  DragRecognizer* drags_ = nullptr;
  ScaleType scale_ = ScaleType::None;
  Transform::Space space_ = Transform::Space::World;
  Vector3 directionA_{1, 0, 0};
  Vector3 directionB_{0, 1, 0};
  float multiplier_ = 1;
};

}  // namespace engine
