#include "engine/input/ManualTranslate2D.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/input/ManualTranslate2DFields.h"

namespace engine {

std::vector<ManualTranslate2D*>& ManualTranslate2D::Registry() {
  static std::vector<ManualTranslate2D*> all;
  return all;
}

ManualTranslate2D::ManualTranslate2D(const ManualTranslate2D& o)
    : Behaviour(o),
      scale_(o.scale_),
      space_(o.space_),
      directionA_(o.directionA_),
      directionB_(o.directionB_),
      multiplier_(o.multiplier_) {}

ManualTranslate2D::~ManualTranslate2D() { std::erase(Registry(), this); }

void ManualTranslate2D::OnAttach() { Registry().push_back(this); }

void ManualTranslate2D::Translate(Vector2 delta) {
  if (scale_ == ScaleType::DeltaTime) delta *= Time::DeltaTime();
  Transform& t = GetTransform();
  t.Translate(directionA_ * (delta.x * multiplier_), space_);
  t.Translate(directionB_ * (delta.y * multiplier_), space_);
}

ENGINE_REGISTER_COMPONENT(ManualTranslate2D, t) { DescribeManualTranslate2D(t); }
}  // namespace engine
