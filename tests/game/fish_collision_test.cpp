// The fish's contacts: the crash, the near-miss sensors and their single report, scallops as
// pickups and the exact-name rule, through the real physics step.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "GameTestKit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/CameraController.h"
#include "game/CrashMoment.h"
#include "game/Fish.h"
#include "game/FishColTest.h"
#include "game/PointItem.h"

namespace {

using engine::Vector3;
using reef::FishColTest;
using gametest::kObstacle;
using gametest::kPickup;
using gametest::kPlayer;
using gametest::kSensor;

// The fish is built by hand: a body sphere of 0.3, three sensor spheres around it and a camera rig
// for the crash shake. SetUp ends in Playing because contacts in other states are ignored.
class FishTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    auto* camera = eng.GetScene().CreateObject("CameraRig");
    camera->AddComponent<reef::CameraController>();
    fishObject = eng.GetScene().CreateObject("Fish");
    fishObject->SetTag("Player");
    fishObject->SetLayer(kPlayer);
    fishObject->AddComponent<engine::Rigidbody>();
    fishObject->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
    fish = fishObject->AddComponent<reef::Fish>();
    // Sensors: Good outermost (1.2), Excellent (0.9), Great innermost (0.6).
    const std::pair<FishColTest::eColType, float> sensors[] = {
        {FishColTest::eColType::Good, 1.2f}, {FishColTest::eColType::Excellent, 0.9f}, {FishColTest::eColType::Great, 0.6f}};
    for (auto [kind, radius] : sensors) {
      // The sensors are children of the fish, so they stay centred on it wherever it goes. Their
      // layer differs from the body's.
      auto* s = eng.GetScene().CreateObject(std::string("Sensor") + reef::ToString(kind), &fishObject->GetTransform());
      s->SetLayer(kSensor);
      s->AddComponent<engine::SphereCollider>()->SetRadius(radius);
      s->AddComponent<FishColTest>()->colType = kind;
    }
    game->SetGameState(reef::eGameState::Playing);
  }

  // The default radius of 0.2 enters into the distances below: a volume touches a sphere of radius
  // r once the centres are closer than r + 0.2.
  engine::GameObject* Volume(const std::string& name, int layer, Vector3 at, float radius = 0.2f) {
    auto* o = eng.GetScene().CreateObject(name);
    o->SetLayer(layer);
    o->GetTransform().SetPosition(at);
    o->AddComponent<engine::SphereCollider>()->SetRadius(radius);
    return o;
  }

  struct Shown {
    int frame;
    FishColTest::eColType kind;
    int ended = -1;  // the first frame after which it was no longer shown
  };
  // Slides obstacles along -x at 6 units per second (0.1 per frame) for `frames` frames and
  // records every report that starts. leftGood: the frame in which the first left the Good sensor.
  std::vector<Shown> Slide(std::vector<engine::GameObject*> obstacles, int frames, int* leftGood = nullptr) {
    std::vector<Shown> shown;
    bool wasShowing = false, wasInGood = false;
    for (int f = 0; f < frames; ++f) {
      for (auto* o : obstacles) {
        Vector3 p = o->GetTransform().Position();
        o->GetTransform().SetPosition({p.x - 0.1f, p.y, p.z});
      }
      driver->Step();
      // The fall of isTestGood is found by comparing it with the previous frame, so wasInGood must
      // be updated after this check. The caller has to start leftGood at a negative value, because
      // a frame already stored there is kept.
      if (wasInGood && !fish->isTestGood && leftGood && *leftGood < 0) *leftGood = f;
      wasInGood = fish->isTestGood;
      // A report is recorded on the frame in which showTest rises. wasShowing can be true only
      // after such a push, so shown.back() below has an element to refer to.
      if (fish->showTest && !wasShowing) shown.push_back({f, fish->ShownColType()});
      if (!fish->showTest && wasShowing) shown.back().ended = f;
      wasShowing = fish->showTest;
    }
    return shown;
  }

  engine::GameObject* fishObject = nullptr;
  reef::Fish* fish = nullptr;
};

TEST_F(FishTest, AnObstacleThatPassesIsReportedAsTheInnermostSensorItReached) {
  struct Case {
    const char* name;
    float offset;  // lateral distance of its path from the fish
    std::optional<FishColTest::eColType> shown;
    bool crash;
  };
  // With the obstacle's 0.2 added, the reaches are 1.4 for Good, 1.1 for Excellent, 0.8 for Great
  // and 0.5 for the body. A path at 1.0 is inside 1.1 but outside 0.8, hence Excellent; one at 0.3
  // is inside 0.5, hence a crash; one at 2.0 touches nothing.
  const Case cases[] = {
      {"grazes the Good sensor", 1.3f, FishColTest::eColType::Good, false},
      {"through Excellent", 1.0f, FishColTest::eColType::Excellent, false},
      {"through Great", 0.7f, FishColTest::eColType::Great, false},
      {"touches the body", 0.3f, std::nullopt, true},
      {"far away", 2.0f, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A crash switches the fish off, so it has to be switched on again for the case that follows
    // "touches the body".
    fishObject->SetActive(true);
    // Most cases end still in Playing, and setting the current state again is ignored, so the
    // detour through Prepare makes the next Playing a real change.
    game->SetGameState(reef::eGameState::Prepare);
    game->SetGameState(reef::eGameState::Playing);
    // Sixty frames of 0.1 carry it from x = 3 to x = -3, so it starts and ends outside the widest
    // reach of 1.4.
    auto* jelly = Volume("Jellyfish", kObstacle, {3, c.offset, 0});
    int left = -1;
    const auto shown = Slide({jelly}, 60, &left);
    EXPECT_EQ(game->GetGameState() == reef::eGameState::GameOver, c.crash);
    EXPECT_EQ(fishObject->ActiveSelf(), !c.crash);
    if (c.shown) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].kind, *c.shown);
      EXPECT_GE(shown[0].frame, left);
      EXPECT_LE(shown[0].frame, left + 1) << "shown 0 to 1 frame after it left the Good sensor";
    } else {
      EXPECT_TRUE(shown.empty());
    }
    // The obstacle goes first, then 40 frames (0.67 s) outlast the 0.6 s of a report, so the next
    // case starts with nothing shown.
    engine::Destroy(jelly);
    Frames(40);  // any report ends
  }
}

TEST_F(FishTest, AReportLastsSixTenthsOfASecondAndASecondPassMeanwhileIsDropped) {
  auto* first = Volume("Jellyfish", kObstacle, {3, 1.0f, 0});
  // Through Great, entering the Good sensor only after the first has left it, and leaving it
  // while the first report is still shown.
  auto* second = Volume("AiShark_A", kObstacle, {6.0f, -0.7f, 0});
  // The first leaves the Good reach near x = -1, after about 40 frames, so its report runs to
  // about frame 76. The second is inside from about frame 48 to 73, wholly within that time. The
  // remaining frames up to 90 would reveal a second report that was merely delayed.
  const auto shown = Slide({first, second}, 90);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, FishColTest::eColType::Excellent);
  EXPECT_NEAR(shown[0].ended - shown[0].frame, 36, 1) << "0.6 s at 60 frames per second";
  EXPECT_TRUE(fish->lstColType.empty()) << "the second pass was dropped";
  EXPECT_EQ(game->GetGameState(), reef::eGameState::Playing);
}

// An obstacle inside the sensors when the run ends by another one: nothing of it is left for the
// next run, neither a report out of nowhere nor an outer sensor that stays "occupied".
TEST_F(FishTest, SensorContactsOfTheCrashFrameDoNotReachTheNextRun) {
  auto* passing = Volume("Jellyfish", kObstacle, {3, 0.7f, 0});
  Slide({passing}, 30);  // now beside the fish, inside all three sensors
  ASSERT_FALSE(fish->lstColType.empty());
  passing->GetTransform().SetPosition({-3, 0.7f, 0});  // gone past in the same frame as
  auto* hit = Volume("AiShark_A", kObstacle, {0, 0, 0});  // this one hits the body
  Frames(1);
  ASSERT_EQ(game->GetGameState(), reef::eGameState::GameOver);
  engine::Destroy(passing);
  engine::Destroy(hit);
  Frames(2);

  fishObject->SetActive(true);
  game->SetGameState(reef::eGameState::Prepare);
  game->SetGameState(reef::eGameState::Playing);
  EXPECT_TRUE(Slide({}, 60).empty()) << "a report with nothing near";
  const auto shown = Slide({Volume("Jellyfish", kObstacle, {3, 1.0f, 0})}, 60);
  ASSERT_EQ(shown.size(), 1u) << "the next real near miss is reported";
  EXPECT_EQ(shown[0].kind, FishColTest::eColType::Excellent);
}

TEST_F(FishTest, OnlyAScallopSpelledExactlySoIsNotACrash) {
  auto* scallop = Volume("Scallop", kPickup, {0.2f, 0, 0});
  Frames(2);
  EXPECT_EQ(game->GetGameState(), reef::eGameState::Playing);
  engine::Destroy(scallop);
  Frames(1);
  Volume("scallop", kPickup, {0.2f, 0, 0});
  Frames(1);
  EXPECT_EQ(game->GetGameState(), reef::eGameState::GameOver);
}

TEST_F(FishTest, TheRunEndsAtTheContactAndTheFishBurstsAfterTheHitStop) {
  auto* rig = reef::CameraController::I();
  const Vector3 camera = rig->GetTransform().Position();
  Volume("Jellyfish", kObstacle, {0.3f, 0, 0});
  Frames(1);
  EXPECT_EQ(game->GetGameState(), reef::eGameState::GameOver) << "the run's outcome does not wait for the effect";
  // The hit-stop: the fish hangs in sight, the camera stands still.
  const int hitStopFrames = static_cast<int>(reef::CrashMoment::kHitStop * 60.0f + 0.5f);
  for (int f = 1; f < hitStopFrames; ++f) {
    EXPECT_TRUE(fishObject->ActiveSelf()) << "frame " << f;
    EXPECT_EQ(rig->GetTransform().Position(), camera);
    Frames(1);
  }
  Frames(2);
  EXPECT_FALSE(fishObject->ActiveSelf()) << "gone in its burst";
  EXPECT_NE(rig->GetTransform().Position(), camera) << "the shake follows the burst";

  // A game that moves on within the hit-stop (a new run) keeps its fish.
  fishObject->SetActive(true);
  game->SetGameState(reef::eGameState::Playing);
  auto* again = Volume("Jellyfish", kObstacle, {0.3f, 0, 0});
  Frames(1);
  ASSERT_EQ(game->GetGameState(), reef::eGameState::GameOver);
  engine::Destroy(again);
  game->SetGameState(reef::eGameState::Prepare);
  game->SetGameState(reef::eGameState::Playing);
  Seconds(2 * reef::CrashMoment::kHitStop);
  EXPECT_TRUE(fishObject->ActiveSelf());
}

TEST_F(FishTest, OutsidePlayingNothingCrashesOrCounts) {
  game->SetGameState(reef::eGameState::Prepare);
  Volume("Jellyfish", kObstacle, {3, 1.0f, 0});
  // At 0.2 from the fish's line this path crosses all three sensors and the body, from x = 2 to x
  // = -2. In Playing it would be a crash.
  auto* body = Volume("AiShark_B", kObstacle, {2, 0.2f, 0});
  const auto shown = Slide({body}, 40);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(fish->lstColType.empty());
  EXPECT_EQ(game->GetGameState(), reef::eGameState::Prepare);
  EXPECT_TRUE(fishObject->ActiveSelf());
}

TEST_F(FishTest, ACrashShakesTheCameraAndLeavesItWhereItStood) {
  auto* rig = reef::CameraController::I();
  ASSERT_NE(rig, nullptr);
  rig->GetTransform().SetPosition({-6.5f, 1.3f, 0});
  Volume("Jellyfish", kObstacle, {0.3f, 0, 0});
  Frames(1);
  ASSERT_EQ(game->GetGameState(), reef::eGameState::GameOver);
  Seconds(reef::CrashMoment::kHitStop);
  Frames(1);
  EXPECT_EQ(rig->originalPos, (Vector3{-6.5f, 1.3f, 0}));
  bool moved = false;
  int frames = 0;
  for (; frames < 60 && rig->GetTransform().Position() != rig->originalPos; ++frames) {
    moved = true;
    EXPECT_LE(Vector3::Distance(rig->GetTransform().Position(), rig->originalPos), 0.2f + 1e-5f);
    Frames(1);
  }
  EXPECT_TRUE(moved);
  EXPECT_NEAR(frames / 60.0f, 1.0f / 3, 0.05f) << "0.1 / 0.3 seconds of game clock";
  EXPECT_EQ(rig->GetTransform().Position(), (Vector3{-6.5f, 1.3f, 0})) << "exactly back";
}

TEST_F(FishTest, APickupTouchedByThePlayerGivesItsValueOnce) {
  auto* item = Volume("Scallop", kPickup, {0.2f, 0, 0})->AddComponent<reef::PointItem>();
  // Three frames rather than one, so a value paid for each frame of contact would show as more
  // than 1.
  Frames(3);
  EXPECT_FALSE(item->GetGameObject().ActiveSelf());
  EXPECT_EQ(game->Point, 1);
  EXPECT_FLOAT_EQ(game->Exp, 1);
  // A body that is not the player leaves it where it is.
  auto* other = Volume("Driftwood", kObstacle, {10, 0, 0}, 0.3f);
  other->AddComponent<engine::Rigidbody>();
  // The centres are 0.2 apart with radii of 0.3 and 0.2, so the two do overlap, while the fish is
  // ten units away.
  auto* stays = Volume("Scallop", kPickup, {10.2f, 0, 0})->AddComponent<reef::PointItem>();
  Frames(2);
  EXPECT_TRUE(stays->GetGameObject().ActiveSelf());
  EXPECT_EQ(game->Point, 1);
}

TEST(PointItemValue, GrowsWithTheFishsSize) {
  struct Case {
    int pickup;  // the fish's scale after this pickup is 1.1^pickup, capped at 3
    int value;
  };
  // The pairs sit on both sides of each step: 1.1^7 is 1.95 and gives 1, 1.1^8 is 2.14 and gives
  // 2, 1.1^11 is 2.85 and still gives 2, and the twelfth pickup would reach 3.14 but is capped at
  // 3, which gives 3.
  const Case cases[] = {{1, 1}, {7, 1}, {8, 2}, {11, 2}, {12, 3}, {20, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pickup);
    float scale = 1;
    for (int i = 0; i < c.pickup; ++i) scale = std::min(scale * 1.1f, 3.0f);
    EXPECT_EQ(reef::PointItem::ValueForScale(scale), c.value);
  }
}

}  // namespace
