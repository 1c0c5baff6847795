#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

void ExpectNear(engine::Vector3 a, engine::Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Transform, WorldValuesComposeParentRotationScaleAndPosition) {
  engine::Engine e;
  auto* parent = e.GetScene().CreateObject("p");
  auto* child = e.GetScene().CreateObject("c", &parent->GetTransform());
  parent->GetTransform().SetLocalPosition({10, 0, 0});
  parent->GetTransform().SetLocalRotation(engine::Quaternion::Euler(0, 90, 0));
  parent->GetTransform().SetLocalScale({2, 2, 2});
  child->GetTransform().SetLocalPosition({1, 0, 0});
  // +x rotated 90 degrees about y points to -z; scaled by 2.
  ExpectNear(child->GetTransform().Position(), {10, 0, -2});
  ExpectNear(parent->GetTransform().InverseTransformPoint({10, 0, -2}), {1, 0, 0});
  child->GetTransform().SetPosition({10, 4, 0});
  ExpectNear(child->GetTransform().LocalPosition(), {0, 2, 0});
}

TEST(Transform, SetParentKeepsWorldOrLocalValues) {
  engine::Engine e;
  auto* a = e.GetScene().CreateObject("a");
  auto* b = e.GetScene().CreateObject("b");
  a->GetTransform().SetLocalPosition({5, 0, 0});
  a->GetTransform().SetLocalScale({2, 2, 2});
  b->GetTransform().SetLocalPosition({7, 1, 0});

  b->GetTransform().SetParent(&a->GetTransform(), true);
  ExpectNear(b->GetTransform().Position(), {7, 1, 0});
  ExpectNear(b->GetTransform().LocalPosition(), {1, 0.5f, 0});
  ExpectNear(b->GetTransform().LossyScale(), {1, 1, 1});

  b->GetTransform().SetParent(nullptr, false);
  ExpectNear(b->GetTransform().Position(), {1, 0.5f, 0});
  EXPECT_EQ(a->GetTransform().ChildCount(), 0);
}

TEST(Transform, ReparentingUnderInactiveParentDeactivates) {
  engine::Engine e;
  auto* off = e.GetScene().CreateObject("off", nullptr, false);
  auto* b = e.GetScene().CreateObject("b");
  b->GetTransform().SetParent(&off->GetTransform());
  EXPECT_FALSE(b->ActiveInHierarchy());
  // A parent cannot become its own descendant's child.
  off->GetTransform().SetParent(&b->GetTransform());
  EXPECT_EQ(off->GetTransform().Parent(), nullptr);
}

TEST(Quaternion, EulerRoundTrip) {
  for (engine::Vector3 e : {engine::Vector3{10, 20, 30}, engine::Vector3{0, 270, 0}, engine::Vector3{45, 0, 300}}) {
    ExpectNear(engine::Quaternion::Euler(e).EulerAngles(), e);
  }
}

}  // namespace
