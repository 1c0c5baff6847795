// Course areas: sliding, crossing 0 and retiring (strict comparisons), traps, pickups re-armed,
// the pool that grows at 30 / 60 / 90 seconds, and the scrolling background.
#include <gtest/gtest.h>

#include <set>

#include "GameTestKit.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "game/Area.h"
#include "game/PointItem.h"
#include "game/ScrollingUVs.h"

namespace {

using gametest::GameTest;

class AreaTest : public GameTest {
 protected:
  // An inactive area with a "Scallop", a "scallop" and a rock; optionally a trap animator.
  reef::Area* MakeArea(const std::string& name, bool trap) {
    // The area stays inactive while its children are added below, after the component itself. Its
    // pickups are looked up no earlier than activation, so they are found all the same.
    auto* go = eng.GetScene().CreateObject(name, nullptr, false);
    if (trap) {
      auto* anim = go->AddComponent<engine::Animator>();
      engine::AnimationState idle;
      idle.name = "Idle";
      engine::AnimationState dart;
      dart.name = "Trap";
      dart.loop = false;
      dart.boolParameter = "Trap";
      // Idle comes first and the non-looping Trap second; the mirror test relies on this order
      // when it reaches for states[1].
      anim->states = {idle, dart};
    }
    auto* area = go->AddComponent<reef::Area>();
    eng.GetScene().CreateObject("Scallop", &go->GetTransform());
    eng.GetScene().CreateObject("scallop", &go->GetTransform());
    eng.GetScene().CreateObject("Rock", &go->GetTransform());
    return area;
  }
  static float X(const reef::Area* a) { return a->GetTransform().Position().x; }
};

TEST_F(AreaTest, CrossingZeroAsksForTheNextAreaOnceAndStartsTheTrap) {
  reef::Area* area = MakeArea("Area", true);
  int calls = 0;
  area->GetGameObject().SetActive(true);
  area->Begin();
  EXPECT_FLOAT_EQ(X(area), 10);
  // With no speed the area stays where the test puts it, so the frames at exactly 0 test the
  // comparison and not the movement.
  area->Speed = 0;
  area->OnCreateNextArea = [&] { ++calls; };
  area->GetTransform().SetPosition({0, 1, 2});
  Frames(3);
  EXPECT_EQ(calls, 0) << "exactly at 0 is not across";
  EXPECT_NE(area->GetAnimator()->CurrentState(), "Trap");

  area->Speed = 6;
  // One frame at speed 6 moves the area by 6 / 60 = 0.1, from 0 to -0.1, which is the first
  // position below zero.
  Frames(1);
  EXPECT_EQ(calls, 1);
  // The callback is cleared once it has fired, which is what keeps the request to one per pass.
  // Whoever starts the area again has to set it again.
  EXPECT_FALSE(area->OnCreateNextArea);
  EXPECT_EQ(area->GetAnimator()->CurrentState(), "Trap");
  EXPECT_TRUE(area->GetAnimator()->GetBool("Trap"));
  EXPECT_NEAR(X(area), -0.1f, 1e-4f);
  EXPECT_EQ(area->GetTransform().Position().y, 1) << "only x moves";
  EXPECT_EQ(area->GetTransform().Position().z, 2);
  // Thirty more frames carry the area on to about -3.1, still below zero, without a second
  // request.
  Frames(30);
  EXPECT_EQ(calls, 1) << "once per pass";
}

TEST_F(AreaTest, RetiresOnlyBelowItsEndAndComesBackParkedAtItsStart) {
  // Both kinds are run because retiring also resets the trap's parameter, and an area without an
  // animator has to get through the same steps.
  for (bool trap : {false, true}) {
    SCOPED_TRACE(trap ? "with a trap" : "without an animator");
    reef::Area* area = MakeArea("Area", trap);
    area->GetGameObject().SetActive(true);
    area->_startPositionX = 20;
    area->_endPositionX = -25;
    area->Speed = 0;
    area->GetTransform().SetPosition({-25, 0, 0});
    Frames(2);
    EXPECT_TRUE(area->GetGameObject().ActiveSelf()) << "exactly at the end has not retired";
    area->Speed = 6;
    // The step to -25.1 passes the end at -25. The area is then switched off and put back at its
    // start of 20, ready for its next pass.
    Frames(1);
    EXPECT_FALSE(area->GetGameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(X(area), 20);
    if (trap) {
      // If the parameter stayed set, the trap would already be sprung when the area came round
      // again.
      EXPECT_FALSE(area->GetAnimator()->GetBool("Trap"));
    }
  }
}

TEST_F(AreaTest, ScallopsOfAnyCaseArePickupsThatComeBackOnTheNextPass) {
  reef::Area* area = MakeArea("Area", false);
  area->GetGameObject().SetActive(true);
  ASSERT_EQ(area->Items().size(), 2u);
  for (reef::PointItem* item : area->Items()) EXPECT_NE(item->GetGameObject().Name(), "Rock");
  // Hiding the pickups stands for the fish having collected them; Begin has to show them again.
  for (reef::PointItem* item : area->Items()) item->GetGameObject().SetActive(false);
  area->Begin();
  for (reef::PointItem* item : area->Items()) EXPECT_TRUE(item->GetGameObject().ActiveSelf());
}

// Where a point of `t`'s frame lands in the world.
engine::Vector3 World(const engine::Transform& t, engine::Vector3 local) {
  // Applies rotation and position but no scale, which is enough here because the pieces keep a
  // scale of 1.
  return t.Position() + t.Rotation() * local;
}

TEST_F(AreaTest, AMirroredAreaStandsTheOtherWayRoundAndComesBackExactly) {
  reef::Area* area = MakeArea("Area", true);
  auto* trap = area->GetGameObject().GetComponent<engine::Animator>();
  engine::AnimationState& dart = trap->states[1];
  dart.length = 1;
  // In one second the trap moves the area from the origin to y 0.5 and z 2. The sideways part is
  // the one that mirroring must turn round.
  dart.keys = {{0, {}, {}, {1, 1, 1}}, {1, {0, 0.5f, 2}, {0, 0, 0}, {1, 1, 1}}};
  auto* shark = eng.GetScene().CreateObject("Shark", &area->GetTransform());
  shark->GetTransform().SetLocalPosition({4, 1, 2});
  shark->GetTransform().SetLocalRotation(engine::Quaternion::Euler(10, 60, 5));
  // The fin hangs from the turned shark, so its world position comes out right only if the shark's
  // rotation is mirrored along with both local positions.
  auto* fin = eng.GetScene().CreateObject("Fin", &shark->GetTransform());
  fin->GetTransform().SetLocalPosition({0.5f, 0.2f, 1.5f});
  auto* swim = shark->AddComponent<engine::Animator>();
  swim->states = {engine::AnimationState::Wave("Swim", 1, {0, 0, 0.8f}, {0, 20, 0})};
  area->GetGameObject().SetActive(true);
  area->Speed = 0;
  area->GetTransform().SetPosition({10, 0, 0});

  const engine::Vector3 finAt = fin->GetTransform().Position();
  // Subtracting the shark's position leaves a pure direction, so heading is tested apart from
  // place.
  const engine::Vector3 nose = World(shark->GetTransform(), {1, 0, 0}) - shark->GetTransform().Position();
  area->SetMirrored(true);
  EXPECT_TRUE(area->Mirrored());
  // Every piece, nested ones included, stands at its mirror image, heading the mirrored way.
  const engine::Vector3 finMirrored = fin->GetTransform().Position();
  EXPECT_NEAR(finMirrored.x, finAt.x, 1e-5f);
  EXPECT_NEAR(finMirrored.y, finAt.y, 1e-5f);
  // The area stands at z 0, so mirroring across its own middle simply negates the world z; x and y
  // are unchanged.
  EXPECT_NEAR(finMirrored.z, -finAt.z, 1e-5f);
  const engine::Vector3 noseMirrored = World(shark->GetTransform(), {1, 0, 0}) - shark->GetTransform().Position();
  EXPECT_NEAR(noseMirrored.x, nose.x, 1e-5f);
  EXPECT_NEAR(noseMirrored.y, nose.y, 1e-5f);
  EXPECT_NEAR(noseMirrored.z, -nose.z, 1e-5f);
  // Their animations swing to the other side, and the area's own trap springs the other way.
  EXPECT_TRUE(swim->mirrored);
  // Mirroring across z negates the position's z and the turns about x and y, while the turn about
  // z stays: z 0.8 becomes -0.8 and the angles (5, 20, 7) become (-5, -20, 7).
  const engine::AnimationKey k = swim->Facing({0.25f, {0, 0.1f, 0.8f}, {5, 20, 7}, {1, 1, 1}});
  EXPECT_EQ(k.position.z, -0.8f);
  EXPECT_EQ(k.position.y, 0.1f);
  EXPECT_EQ(k.rotation.x, -5);
  EXPECT_EQ(k.rotation.y, -20);
  EXPECT_EQ(k.rotation.z, 7);
  trap->Play("Trap", -1, 0.0f);
  trap->SetBool("Trap", true);
  // Two seconds go past the clip's length of one. The clip does not loop, so it holds its last
  // key, whose z of 2 arrives as -2 while y stays 0.5.
  trap->Advance(2);
  EXPECT_NEAR(area->GetTransform().Position().z, -2, 1e-5f);
  EXPECT_NEAR(area->GetTransform().Position().y, 0.5f, 1e-5f);

  // Parked and laid out again as the template has it: exactly where it stood.
  area->FinishEndPosition();
  area->GetGameObject().SetActive(true);
  area->SetMirrored(false);
  EXPECT_FALSE(swim->mirrored);
  // Compared exactly, not within a tolerance: areas are reused pass after pass, and small errors
  // from mirroring back and forth would otherwise add up.
  EXPECT_EQ(shark->GetTransform().LocalPosition(), (engine::Vector3{4, 1, 2}));
  EXPECT_EQ(fin->GetTransform().LocalPosition(), (engine::Vector3{0.5f, 0.2f, 1.5f}));
  EXPECT_EQ(shark->GetTransform().LocalRotation(), engine::Quaternion::Euler(10, 60, 5));
  // The trap had left the area at z -2, so this shows that the sideways move is undone as well.
  EXPECT_EQ(area->GetTransform().Position().z, 0);
}

class PoolTest : public AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    game->SetSpeed(6);
    // Twenty areas make four groups of five in list order, so an area's index tells which group it
    // belongs to.
    for (int i = 0; i < 20; ++i) game->Areas().push_back(MakeArea("Area" + std::to_string(i + 1), false));
  }
  int IndexOf(const reef::Area* a) {
    for (size_t i = 0; i < game->Areas().size(); ++i)
      if (game->Areas()[i] == a) return static_cast<int>(i);
    return -1;
  }
  // The area CreateNextArea just started (the only active one, as each is retired again).
  reef::Area* Next() {
    // The area is switched off again before returning. Otherwise the busy areas would pile up and
    // later choices would have fewer to pick from, or none.
    game->CreateNextArea();
    reef::Area* started = nullptr;
    for (reef::Area* a : game->Areas())
      if (a->GetGameObject().ActiveSelf()) started = a;
    if (started) started->GetGameObject().SetActive(false);
    return started;
  }
};

TEST_F(PoolTest, GrowsByOneGroupAtThirtySixtyAndNinetySeconds) {
  struct Step {
    float playTime;
    size_t pool;
  };
  // One run, choices at these times; the 45 s steps stand for a run resumed after a revive.
  const Step steps[] = {{0, 5}, {12.5f, 5}, {29.9f, 5}, {30, 10}, {45, 10}, {59.99f, 10},
                        {60, 15}, {75, 15}, {89.9f, 15}, {90, 20}, {300, 20}};
  // The pool is carried from one step to the next. The pairs 29.9 and 30, 59.99 and 60, and 89.9
  // and 90 show that a group joins at exactly its time; at 300 there is no further group to add.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.playTime);
    game->SetPlayTime(s.playTime);
    reef::Area* a = Next();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(game->Pool().size(), s.pool);
    EXPECT_LT(IndexOf(a), static_cast<int>(s.pool)) << "chosen from the pool only";
  }
}

TEST_F(PoolTest, AFirstChoiceLateStillStartsWithTheFirstGroup) {
  // A choice adds at most one group, even though 95 seconds is past all three limits: the pool
  // goes from 0 to 5 and then to 10.
  game->SetPlayTime(95);  // a pool emptied at Prepare, asked late: groups come in order
  Next();
  EXPECT_EQ(game->Pool().size(), 5u);
  Next();
  EXPECT_EQ(game->Pool().size(), 10u);
}

TEST_F(PoolTest, BeforeThirtySecondsOnlyTheFirstFiveComeAndEachIsArmed) {
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    game->CreateNextArea();
    for (reef::Area* a : game->Pool()) {
      // No frames run in this test, so nothing retires by itself. The area just started is
      // checked, then disarmed and switched off by hand so that it is free for the next draw.
      if (!a->GetGameObject().ActiveSelf()) continue;
      seen.insert(IndexOf(a));
      EXPECT_FLOAT_EQ(a->Speed, 6);
      EXPECT_TRUE(a->OnCreateNextArea);
      // A new area starts at its own start position, with the game's speed and a callback for the
      // crossing.
      EXPECT_FLOAT_EQ(X(a), a->_startPositionX);
      a->OnCreateNextArea = nullptr;
      a->GetGameObject().SetActive(false);
    }
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(PoolTest, EachPassIsMirroredOrNotFromTheRunsStreamAlike) {
  // The layout of each pass is drawn like the area: both come, and the same seed draws the same.
  auto passes = [&](std::uint64_t seed) {
    // The course has its own random stream, and seeding it fixes both the choice of area and its
    // mirroring. Any further draw from this stream would shift all later ones.
    game->Runs().Course().Seed(seed);
    std::vector<std::pair<int, bool>> drawn;
    for (int i = 0; i < 60; ++i) {
      reef::Area* a = Next();
      drawn.emplace_back(IndexOf(a), a->Mirrored());
    }
    return drawn;
  };
  const auto first = passes(7);
  std::set<std::pair<int, bool>> ways(first.begin(), first.end());
  // The play time stays below 30, so five areas are in the pool, and 5 times 2 layouts gives 10
  // different pairs.
  EXPECT_EQ(ways.size(), 10u) << "five areas, each both ways round";
  EXPECT_EQ(passes(7), first);
  EXPECT_NE(passes(8), first);
}

TEST_F(PoolTest, AnAreaIsNeverOnTheCourseTwiceAndAFullPoolPicksNone) {
  // None of the areas is retired between these calls, so five calls must start five different ones
  // and use up the pool.
  for (int i = 0; i < 5; ++i) game->CreateNextArea();
  std::set<reef::Area*> active;
  for (reef::Area* a : game->Pool())
    if (a->GetGameObject().ActiveSelf()) active.insert(a);
  EXPECT_EQ(active.size(), 5u);
  // A sixth request finds all of them active. It logs a warning and does not bring in the next
  // group early, nor does it restart an area that is still on the course.
  game->CreateNextArea();  // none is free
  EXPECT_FALSE(Logged(engine::LogLevel::Warning).empty());
  EXPECT_EQ(game->Pool().size(), 5u);
}

TEST_F(GameTest, TheBackgroundOffsetFollowsTheAbsoluteClock) {
  auto* go = eng.GetScene().CreateObject("Seabed");
  auto* rend = go->AddComponent<engine::MeshRenderer>();
  auto* scroll = go->AddComponent<reef::ScrollingUVs>();
  // Two seconds pass at speed 0 first. An offset that was summed up per frame would then reach
  // only about 1/60 in the single frame at speed 1; one computed from the clock jumps straight to
  // the full game time, which is above 2.
  scroll->scrollSpeed = 0;
  Seconds(2.0f);
  EXPECT_EQ(rend->GetMaterial().GetTextureOffset("_MainTex").x, 0);
  scroll->scrollSpeed = 1;
  Frames(1);
  EXPECT_NEAR(rend->GetMaterial().GetTextureOffset("_MainTex").x, engine::Time::GameTime(), 1e-5f);
  EXPECT_GT(engine::Time::GameTime(), 2.0f);
}

}  // namespace
