#pragma once
// The template fields of ManualTranslate2D, for its own registration and for the game's
// components that extend it (they register these first, then their own):
//   "scale": "None" | "DeltaTime", "space": "World" | "Self", "directionA", "directionB"
//   ([x, y, z]) and "multiplier".
#include <string>

#include "engine/asset/ComponentRegistry.h"
#include "engine/input/ManualTranslate2D.h"

namespace engine {

template <typename C>
void DescribeManualTranslate2D(ComponentFields<C>& t) {
  using Scale = ManualTranslate2D::ScaleType;
  t.Property(
      "scale", [](const C& c) { return std::string(c.Scale() == Scale::DeltaTime ? "DeltaTime" : "None"); },
      [](C& c, const std::string& v) {
        if (v != "None" && v != "DeltaTime") throw FieldError("expected \"None\" or \"DeltaTime\", got \"" + v + "\"");
        c.SetScale(v == "DeltaTime" ? Scale::DeltaTime : Scale::None);
      });
  t.Property(
      "space", [](const C& c) { return std::string(c.Space() == Transform::Space::Self ? "Self" : "World"); },
      [](C& c, const std::string& v) {
        if (v != "World" && v != "Self") throw FieldError("expected \"World\" or \"Self\", got \"" + v + "\"");
        c.SetSpace(v == "Self" ? Transform::Space::Self : Transform::Space::World);
      });
  t.Property("directionA", &C::DirectionA, &C::SetDirectionA);
  t.Property("directionB", &C::DirectionB, &C::SetDirectionB);
  t.Property("multiplier", &C::Multiplier, &C::SetMultiplier);
}

}  // namespace engine
