// The fish collection: loading the 30 fish objects, owning and selecting fish, the random fish,
// the price, growth by pickups and the store view.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "PlayerFixture.h"
#include "engine/prefs/Obscured.h"
#include "engine/render/ParticleSystem.h"
#include "framework/gmPlayerPrefs.h"
#include "game/CameraController.h"
#include "game/MyManualTranslate2D.h"

namespace reef::test {
namespace {

using Fish = PlayerFixture;

// Reads the list back from the store with the element type it is saved in, so a test sees what was
// written and not what PlayerSystem holds in memory.
std::vector<int> StoredList() {
  auto list = gmPlayerPrefs::LoadList<engine::ObscuredInt>("MyFishList");
  return std::vector<int>(list.begin(), list.end());
}

TEST_F(Fish, LoadingCreatesEveryFishOnceAndShowsOnlyTheSavedOne) {
  WriteAllFish();
  Prefs().SetInt("FishID", 12);
  PlayerSystem& p = BootAndLoadFish();
  ASSERT_EQ(p.FishList().size(), 30u);
  // The set drops repeated pointers, so 30 entries mean that no object stands in the list twice.
  std::set<engine::GameObject*> distinct(p.FishList().begin(), p.FishList().end());
  EXPECT_EQ(distinct.size(), 30u);
  // Ids start at 1 and the list at 0, so fish 12 is at index 11, and ids 0 and 31 fall outside and
  // give null.
  EXPECT_EQ(p.GetFish(12), p.FishList()[11]);
  EXPECT_EQ(p.GetFish(12)->Name(), "Fish12");
  EXPECT_EQ(p.GetPlayer(), p.GetFish(12));
  EXPECT_EQ(ActiveFish(), std::vector<int>{12});
  EXPECT_EQ(p.GetFish(0), nullptr);
  EXPECT_EQ(p.GetFish(31), nullptr);
  // Loading again (never done by the game) makes no second set.
  const std::vector<engine::GameObject*> first = p.FishList();
  // The roots are counted as well, because a second set of objects could turn up in the scene
  // without entering the list.
  const size_t roots = eng->GetScene().Roots().size();
  EXPECT_TRUE(Run(p.LoadingState()));
  EXPECT_EQ(p.FishList(), first);
  EXPECT_EQ(eng->GetScene().Roots().size(), roots);
}

TEST_F(Fish, AMissingTemplateIsLoggedAndTheOtherFishStillLoad) {
  std::vector<int> ids;
  // Two gaps: 4 is an ordinary fish, 12 the one selected below.
  for (int id = 1; id <= 30; ++id)
    if (id != 4 && id != 12) ids.push_back(id);
  WriteFish(ids);
  Prefs().SetInt("FishID", 12);
  PlayerSystem& p = BootAndLoadFish();
  EXPECT_EQ(p.GetFish(4), nullptr);
  EXPECT_EQ(p.GetFish(12), nullptr);
  // A missing fish must keep its place in the list. If the gap at 4 were closed up, index 4 would
  // hold Fish06 and every later id would point at the wrong object.
  ASSERT_NE(p.GetFish(5), nullptr);
  EXPECT_EQ(p.GetFish(5)->Name(), "Fish05");
  EXPECT_TRUE(engine::Log::CapturedContains("\"Fish/Fish04\" of fish 4 is missing"));
  // The selected fish has no object: everything that touches it does nothing.
  EXPECT_EQ(p.GetPlayer(), nullptr);
  p.SizeUp();
  p.ResetPositionPlayer();
  // Selecting a fish that exists must work even though the fish selected before has no object to
  // hide.
  p.SetCurrentFishId(5);
  EXPECT_EQ(ActiveFish(), std::vector<int>{5});
}

TEST_F(Fish, ANewFishIsSavedAndBecomesTheSelectedOne) {
  WriteAllFish();
  PlayerSystem& p = BootAndLoadFish();
  // The list starts as {1}. One call has to append the fish, save the list, select the fish and
  // save the selection, which the checks below take one by one.
  p.AddMyFish(7);
  EXPECT_EQ(StoredList(), (std::vector<int>{1, 7}));
  EXPECT_EQ(Prefs().GetInt("FishID", -1), 7);
  EXPECT_EQ(p.CurrentFishId(), 7);
  EXPECT_EQ(ActiveFish(), std::vector<int>{7});
  EXPECT_TRUE(p.IsMyFish(7));
  EXPECT_EQ(p.MyFishCount(), 2);
  // One fish bought in the store at level 1: the price rises by 200; a level gained with its
  // fish leaves it unchanged.
  EXPECT_EQ(p.GetRandomPrice(), 400);
  // The price follows the owned fish less the level: two fish at level 1 and three fish at level 2
  // both leave one bought fish, hence 400 both times.
  p.SetLevel(2);
  p.AddMyFish(9);
  EXPECT_EQ(p.GetRandomPrice(), 400);
}

TEST_F(Fish, RandomFishChooseAmongTheRightFish) {
  PlayerSystem& p = Boot();
  // Own all but fish 17: a purchase can only be 17.
  for (int id = 2; id <= 30; ++id)
    if (id != 17) p.AddMyFish(id);
  // Repeated because a draw from too wide a range could still hit 17 once by chance.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(p.BuyRandomFish(), 17);
  p.AddMyFish(17);
  EXPECT_EQ(p.BuyRandomFish(), -1);
  // A caller that buys anyway changes nothing.
  p.AddMyFish(p.BuyRandomFish());
  // The id passed in was -1. The count, the stored list and the selection, still 17 from the last
  // real addition, all have to stay as they were.
  EXPECT_EQ(p.MyFishCount(), 30);
  EXPECT_EQ(StoredList().size(), 30u);
  EXPECT_EQ(p.CurrentFishId(), 17);
}

TEST_F(Fish, ARandomOwnedFishIsNeverTheOneAskedAbout) {
  PlayerSystem& p = Boot();
  EXPECT_EQ(p.GetRandomFish(1), -1);  // only fish 1 owned
  p.AddMyFish(5);
  // With 1 and 5 owned and 5 left out, 1 is the only possible answer.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(p.GetRandomFish(5), 1);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) seen.insert(p.GetRandomFish(9));  // 9 is not owned
  EXPECT_EQ(seen, (std::set<int>{1, 5}));
  std::set<int> bought;
  // BuyRandomFish only picks and AddMyFish changes ownership, so all 500 draws come from the same
  // 28 fish. With even odds, the chance that some fish is not drawn is below one in a million.
  for (int i = 0; i < 500; ++i) bought.insert(p.BuyRandomFish());
  EXPECT_EQ(bought.size(), 28u);
  EXPECT_FALSE(bought.contains(1) || bought.contains(5));
}

TEST_F(Fish, PickupsGrowTheFishUpToThreeAndPrepareResetsIt) {
  WriteAllFish();
  PlayerSystem& p = BootAndLoadFish();
  engine::Transform& t = p.GetPlayer()->GetTransform();
  // Each pickup multiplies the scale by 1.1, and 1.1 to the eighth power is 2.1436.
  for (int i = 0; i < 8; ++i) p.SizeUp();
  EXPECT_NEAR(t.LocalScale().y, 2.1436f, 1e-3f);
  // Thirteen pickups would give about 3.45, so the limit of 3 takes effect. The x scale stays 1
  // throughout.
  for (int i = 0; i < 5; ++i) p.SizeUp();
  EXPECT_EQ(t.LocalScale(), (engine::Vector3{1, 3, 3}));
  // The fish is moved and turned first so that the reset has something to undo besides the scale.
  t.SetPosition({2, 1, 0});
  t.SetRotation(engine::Quaternion::Euler({0, 40, 10}));
  p.ResetPositionPlayer();
  EXPECT_EQ(t.LocalScale(), (engine::Vector3{1, 1, 1}));
  EXPECT_NEAR(t.Position().y, -0.2f, 1e-6f);
  EXPECT_NEAR(t.Position().x, 0.0f, 1e-6f);
  EXPECT_NEAR(t.Rotation().EulerAngles().y, 0.0f, 1e-4f);
}

TEST_F(Fish, TheStoreViewMovesEveryFishAndShowsItsEffect) {
  WriteAllFish();
  PlayerSystem& p = BootAndLoadFish();
  p.SetFishViewStore(true);
  for (engine::GameObject* fish : p.FishList()) {
    EXPECT_EQ(fish->GetTransform().Position(), (engine::Vector3{0, -100, 0}));
    auto* effect = fish->GetComponentInChildren<engine::ParticleSystem>(true);
    ASSERT_NE(effect, nullptr);
    // ActiveSelf reads the effect's own flag, so the check does not depend on whether the fish
    // itself is shown.
    EXPECT_TRUE(effect->GetGameObject().ActiveSelf());
  }
  p.SetFishViewStore(false);
  for (engine::GameObject* fish : p.FishList())
    EXPECT_NEAR(fish->GetTransform().Position().y, -0.2f, 1e-6f);
  EXPECT_EQ(ActiveFish(), std::vector<int>{1});
}

TEST_F(Fish, TheSelectedFishSteersWithTheSavedSensitivityAndTheCameraFollowsIt) {
  WriteAllFish();
  Prefs().SetInt("FishID", 4);
  Prefs().SetFloat("ControlValue", 0.22f);
  PlayerSystem& p = Boot();
  // The camera has to exist before LoadingState runs, since loading hands it the fish and records
  // the distance.
  auto* camera = eng->GetScene().CreateObject("Main Camera")->AddComponent<CameraController>();
  camera->GetTransform().SetPosition({-3, 1, 0});
  ASSERT_TRUE(Run(p.LoadingState()));
  auto steering = [&](int id) { return p.GetFish(id)->GetComponent<MyManualTranslate2D>()->Multiplier(); };
  EXPECT_FLOAT_EQ(steering(4), 0.22f);
  // Loading records the camera's distance to the fish; a later change of fish keeps it.
  EXPECT_EQ(camera->Player(), &p.GetFish(4)->GetTransform());
  const engine::Vector3 distance = camera->OriginalDistance();
  EXPECT_NEAR(distance.x, -3.0f, 1e-6f);
  p.SetControlValue(1.0f);
  EXPECT_FLOAT_EQ(steering(4), 0.3f);
  // Fish 9 is put far away on purpose: a distance measured anew at the change would be about -8 in
  // x instead of -3.
  p.GetFish(9)->GetTransform().SetPosition({5, 5, 5});
  p.SetCurrentFishId(9);
  EXPECT_FLOAT_EQ(steering(9), 0.3f);
  EXPECT_EQ(camera->Player(), &p.GetFish(9)->GetTransform());
  EXPECT_EQ(camera->OriginalDistance(), distance);
}

}  // namespace
}  // namespace reef::test
