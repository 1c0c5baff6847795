/*
 * Applies a drag delta to the object along two set directions, and keeps the component in the
 * recognizer's delivery list from attach to destruction.
 */
#include "engine/input/ManualTranslate2D.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/DragRecognizer.h"
#include "engine/input/ManualTranslate2DFields.h"

namespace engine {

// Leaves drags_ null: the copy is listed only once it is attached itself.
ManualTranslate2D::ManualTranslate2D(const ManualTranslate2D& o)
    : Behaviour(o),
      scale_(o.scale_),
      space_(o.space_),
      directionA_(o.directionA_),
      directionB_(o.directionB_),
      multiplier_(o.multiplier_) {}

ManualTranslate2D::~ManualTranslate2D() {
  if (drags_) std::erase(drags_->translations_, this);
}

void ManualTranslate2D::OnAttach() {
  drags_ = &GetEngine().Drags();
  drags_->translations_.push_back(this);
}

void ManualTranslate2D::Translate(Vector2 delta) {
  if (scale_ == ScaleType::DeltaTime) delta *= static_cast<float>(GetEngine().GetClock().GameDelta());
  Transform& t = GetTransform();
  // With delta.x 10, multiplier 2 and direction (1, 0, 0), the object moves 20 along x.
  t.Translate(directionA_ * (delta.x * multiplier_), space_);
  t.Translate(directionB_ * (delta.y * multiplier_), space_);
}

ENGINE_REGISTER_COMPONENT(ManualTranslate2D, t) { DescribeManualTranslate2D(t); }
}  // namespace engine
