#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Animator.h"

namespace {

using engine::AnimationState;
using engine::Animator;
using engine::Vector3;

// An area-like object: idle by default, a "Trap" state bound to the bool "Trap" that rises by
// 2 units over one second and holds.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    object = eng.GetScene().CreateObject("Area");
    object->GetTransform().SetLocalPosition({10, 0, 0});
    anim = object->AddComponent<Animator>();
    AnimationState idle;
    idle.name = "Idle";
    AnimationState trap;
    trap.name = "Trap";
    trap.length = 1;
    trap.loop = false;
    trap.keys = {{0, {0, 0, 0}}, {1, {0, 2, 0}}};
    trap.boolParameter = "Trap";
    anim->states = {idle, trap};
    eng.Frame(0);
  }
  Vector3 Position() const { return object->GetTransform().LocalPosition(); }
  // Frames of a quarter second (the clock clamps longer frames).
  void Run(int quarters) {
    for (int i = 0; i < quarters; ++i) eng.Frame(0.25);
  }

  engine::Engine eng;
  engine::GameObject* object = nullptr;
  Animator* anim = nullptr;
};

TEST_F(AnimatorTest, BoolParameterEntersAndLeavesItsState) {
  EXPECT_EQ(anim->CurrentState(), "Idle");
  anim->SetBool("Trap", true);
  EXPECT_TRUE(anim->GetBool("Trap"));
  EXPECT_EQ(anim->CurrentState(), "Trap");
  Run(2);
  EXPECT_NEAR(Position().y, 1.0f, 1e-4f);
  Run(3);  // a once state holds its last key
  EXPECT_NEAR(Position().y, 2.0f, 1e-4f);
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 1.0f);
  anim->SetBool("Trap", false);
  EXPECT_EQ(anim->CurrentState(), "Idle");
  Run(1);
  EXPECT_NEAR(Position().y, 0.0f, 1e-4f);  // the offset went with the state
}

TEST_F(AnimatorTest, PlayFromAGivenTimeThenTheBoolKeepsIt) {
  // As an area does when it crosses 0: play "Trap" from the start, then raise the flag.
  anim->Play("Trap", -1, 0.25f);
  anim->SetBool("Trap", true);
  EXPECT_EQ(anim->CurrentState(), "Trap");
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.25f);
  Run(1);
  EXPECT_NEAR(Position().y, 1.0f, 1e-4f);
  EXPECT_FALSE(anim->Play("Missing"));
  EXPECT_EQ(anim->CurrentState(), "Trap");
}

TEST_F(AnimatorTest, OffsetsComposeWithOtherMotionAndLeaveOnDisable) {
  anim->SetBool("Trap", true);
  for (int i = 0; i < 4; ++i) {
    // The course moves the area along -x while the trap animates.
    Vector3 p = Position();
    object->GetTransform().SetLocalPosition({p.x - 1, p.y, p.z});
    eng.Frame(0.25);
  }
  EXPECT_NEAR(Position().x, 6.0f, 1e-4f);
  EXPECT_NEAR(Position().y, 2.0f, 1e-4f);
  object->SetActive(false);  // parked: back to its own pose
  EXPECT_NEAR(Position().x, 6.0f, 1e-4f);
  EXPECT_NEAR(Position().y, 0.0f, 1e-4f);
}

TEST(AnimatorWaveTest, LoopingWaveRepeatsAndScales) {
  engine::Engine eng;
  engine::GameObject* o = eng.GetScene().CreateObject("Jelly");
  auto* anim = o->AddComponent<Animator>();
  anim->states.push_back(AnimationState::Wave("Swim", 2.0f, {0, 1, 0}, {}, {0.5f, 0, 0}, 4));
  anim->Play("Swim");
  eng.Frame(0.25);
  eng.Frame(0.25);  // a quarter period: the top of the wave
  EXPECT_NEAR(o->GetTransform().LocalPosition().y, 1.0f, 1e-4f);
  EXPECT_NEAR(o->GetTransform().LocalScale().x, 1.5f, 1e-4f);
  for (int i = 0; i < 8; ++i) eng.Frame(0.25);  // one more period: the same pose
  EXPECT_NEAR(o->GetTransform().LocalPosition().y, 1.0f, 1e-4f);
  EXPECT_NEAR(anim->NormalizedTime(), 0.25f, 1e-4f);
}

}  // namespace
