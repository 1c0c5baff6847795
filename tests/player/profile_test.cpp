// The saved profile: defaults of a first launch, the setters' ranges and what they write, and how
// values read back from the store are brought into range.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <vector>

#include "PlayerFixture.h"
#include "engine/prefs/Obscured.h"
#include "framework/gmPlayerPrefs.h"
#include "online/ClientNetManager.h"

namespace reef::test {
namespace {

using Profile = PlayerFixture;

// Fish templates must be on disk before BootAndLoadFish, whose loading step reads them from the
// temporary asset folder; ActiveFish then looks the loaded objects up by id.
TEST_F(Profile, FirstLaunchStartsFromTheDefaultsWithoutWritingAnything) {
  WriteAllFish();
  PlayerSystem& p = BootAndLoadFish();
  EXPECT_TRUE(p.IsAvailable());
  EXPECT_EQ(p.BestScore(), 0);
  EXPECT_EQ(p.LastScore(), 0);
  EXPECT_EQ(p.Point(), 0);
  EXPECT_EQ(p.Level(), 1);
  EXPECT_EQ(p.Exp(), 0.0f);
  EXPECT_EQ(p.ChallengeIndex, 1);
  EXPECT_EQ(p.challengeCurValue, 0);
  // This is the slider position, not the stored multiplier: slider 0.3 stands for 0.1 + 0.3 * 0.2
  // = 0.16.
  EXPECT_NEAR(p.ControlValue(), 0.3f, 1e-6f);
  EXPECT_EQ(Owned(), std::vector<int>{1});
  EXPECT_EQ(p.MyFishCount(), 1);
  EXPECT_TRUE(p.IsMyFish(1));
  EXPECT_FALSE(p.IsMyFish(0));
  EXPECT_EQ(p.CurrentFishId(), 1);
  EXPECT_EQ(ActiveFish(), std::vector<int>{1});
  EXPECT_EQ(p.GetRandomPrice(), 200);
  // Restoring and loading read only: the owned fish 1 reaches the store with the next new fish.
  EXPECT_FALSE(std::filesystem::exists(PrefsPath()));
}

TEST_F(Profile, SettersKeepTheirRangesAndWriteTheKeptValue) {
  WriteAllFish();
  PlayerSystem& p = BootAndLoadFish();
  struct Case {
    // Setter and getter are member pointers, so one loop can check the clamped value both in
    // memory and under its store key.
    const char* what;
    void (PlayerSystem::*set)(int);
    int (PlayerSystem::*get)() const;
    std::string_view key;
    int value, kept;
  };
  // The cases share one player and run in order, nothing being reset between them. Fish 17 has to
  // stay the last fish case, because the check after the loop expects it to be shown. "best
  // lowered" follows INT_MAX on purpose: SetBestScore takes 12 although it is smaller, so keeping
  // the higher score is left to SetLastScore.
  const Case cases[] = {
      {"fish below range", &PlayerSystem::SetCurrentFishId, &PlayerSystem::CurrentFishId, "FishID", 0, 1},
      {"fish above range", &PlayerSystem::SetCurrentFishId, &PlayerSystem::CurrentFishId, "FishID", 31, 30},
      {"fish in range", &PlayerSystem::SetCurrentFishId, &PlayerSystem::CurrentFishId, "FishID", 17, 17},
      {"level above range", &PlayerSystem::SetLevel, &PlayerSystem::Level, "Level", 25, 20},
      {"level below range", &PlayerSystem::SetLevel, &PlayerSystem::Level, "Level", 0, 1},
      {"best below zero", &PlayerSystem::SetBestScore, &PlayerSystem::BestScore, "BestScore", -5, 0},
      {"best at the top", &PlayerSystem::SetBestScore, &PlayerSystem::BestScore, "BestScore", INT_MAX, INT_MAX},
      {"best lowered", &PlayerSystem::SetBestScore, &PlayerSystem::BestScore, "BestScore", 12, 12},
      {"points go negative", &PlayerSystem::SetPoint, &PlayerSystem::Point, "Point", -40, -40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (p.*c.set)(c.value);
    EXPECT_EQ((p.*c.get)(), c.kept);
    // The fallback -999 is no case's kept value, so a key that was not written fails here.
    EXPECT_EQ(Prefs().GetInt(c.key, -999), c.kept);
  }
  // The selected fish is the only fish shown.
  EXPECT_EQ(ActiveFish(), std::vector<int>{17});
}

TEST_F(Profile, OnlyARunLongerThanTheBestBecomesTheBestAndIsSubmitted) {
  PlayerSystem& p = Boot();
  // The ranking client the first scene carries; it registers as the engine's one instance.
  auto* net = eng->GetScene().CreateObject("Net")->AddComponent<ClientNetManager>();
  // The client is added after Boot because Boot replaces the engine and its scene; one created
  // earlier would be gone.
  ASSERT_EQ(ClientNetManager::I(), net);
  p.SetBestScore(30);
  p.SetLastScore(30);  // equal: not a new best
  EXPECT_EQ(Prefs().GetInt("LastScore", -1), 30);
  EXPECT_EQ(p.BestScore(), 30);
  EXPECT_EQ(net->PendingBest(), 0);  // nothing handed to the ranking client
  p.SetLastScore(31);
  EXPECT_EQ(p.BestScore(), 31);
  EXPECT_EQ(Prefs().GetInt("BestScore", -1), 31);
  EXPECT_EQ(net->PendingBest(), 31);
  // The reply is passed in by hand, so no server is needed; the log line is what shows it arrived.
  p.OnCompleteScore(R"({"result":1})");
  EXPECT_TRUE(engine::Log::CapturedContains(R"(OnCompleteScore {"result":1})"));
  p.SetLastScore(0);  // the first Prepare of a launch
  EXPECT_EQ(p.LastScore(), 0);
  EXPECT_EQ(p.BestScore(), 31);
  // A negative score is stored as 0, which the fallback -1 tells apart from a missing key.
  p.SetLastScore(-3);
  EXPECT_EQ(Prefs().GetInt("LastScore", -1), 0);
}

TEST_F(Profile, ControlValueSpeaksTheSliderScaleAndStoresTheMultiplier) {
  PlayerSystem& p = Boot();
  // The scale is linear, multiplier = 0.1 + 0.2 * slider: the middle, 0.5, gives 0.2. The getter
  // has to invert it, so both directions are checked.
  for (auto [slider, multiplier] : {std::pair{1.0f, 0.3f}, {0.0f, 0.1f}, {0.5f, 0.2f}}) {
    p.SetControlValue(slider);
    EXPECT_NEAR(Prefs().GetFloat("ControlValue", -1), multiplier, 1e-6f) << slider;
    EXPECT_NEAR(p.ControlValue(), slider, 1e-5f);
  }
}

TEST_F(Profile, ExperienceAtTheTopLevelIsSavedAtOnce) {
  PlayerSystem& p = Boot();
  p.SetLevel(20);
  p.SetExp(5000.0f);  // no frame runs: nothing waits for a task
  EXPECT_EQ(Prefs().GetFloat("Exp", -1), 5000.0f);
  // These frames would let a level-up task run if one had been started; level 20 must take nothing
  // from the 5000.
  Frames(5);
  EXPECT_EQ(p.Level(), 20);
  EXPECT_EQ(p.Exp(), 5000.0f);
}

TEST_F(Profile, StoredValuesOutOfRangeAreBroughtIntoRangeWithAWarning) {
  WriteAllFish();
  struct Case {
    const char* what;
    int level, fishId;
    std::vector<int> stored;
    int wantLevel, wantFish;
    std::vector<int> wantOwned;
  };
  // In the second case fish 1 is missing from {2} and is added at the end, while fish 30 stays
  // selected without being owned. In the third, 0, 31 and -2 are out of range and the second 5 is
  // a repeat, which leaves 5, 3, 12 in stored order before 1 is added.
  const Case cases[] = {
      {"level too high, fish 0", 99, 0, {1, 4}, 20, 1, {1, 4}},
      {"level 0, fish 31", 0, 31, {2}, 1, 30, {2, 1}},
      {"ids out of range and repeated", 3, 12, {0, 5, 5, 31, 3, -2, 12}, 3, 12, {5, 3, 12, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenStore().DeleteAll();
    Prefs().SetInt("Level", c.level);
    Prefs().SetInt("FishID", c.fishId);
    // Saving the raw list goes around the player's own checks, so the bad ids really reach the
    // restore.
    gmPlayerPrefs::SaveList("MyFishList", std::vector<engine::ObscuredInt>(c.stored.begin(), c.stored.end()));
    engine::Log::StartCapture();
    PlayerSystem& p = BootAndLoadFish();
    EXPECT_EQ(p.Level(), c.wantLevel);
    EXPECT_EQ(p.CurrentFishId(), c.wantFish);
    EXPECT_EQ(Owned(), c.wantOwned);
    EXPECT_EQ(ActiveFish(), std::vector<int>{c.wantFish});
    // Level 3 and fish 12 are in range in the last case, so there the warning has to come from the
    // list alone.
    EXPECT_GE(WarningsContaining("PlayerSystem"), 1);
    // Restoring does not rewrite the store.
    EXPECT_EQ(Prefs().GetInt("Level", -1), c.level);
  }
}

// A plain string under the list's key stands in for broken data; the profile must still become
// available.
TEST_F(Profile, AnUnreadableFishListStartsWithFishOne) {
  Prefs().SetString("MyFishList", "not a list");
  PlayerSystem& p = Boot();
  EXPECT_TRUE(p.IsAvailable());
  EXPECT_EQ(Owned(), std::vector<int>{1});
  EXPECT_EQ(WarningsContaining("owned-fish list cannot be read"), 1);
}

TEST_F(Profile, ADamagedStoreStartsFromTheDefaultsAndIsKeptAside) {
  Prefs().SetInt("Point", 900);
  Prefs().SetInt("Level", 7);
  engine::SecurePrefs::SetDefault(nullptr);
  {
    // Opening for both reading and writing keeps the existing contents, so just the byte at offset
    // 40 is replaced. The inner block closes the stream, which puts the change on disk before the
    // store is opened again.
    std::fstream f(PrefsPath(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(40);
    f.put('\x5a');
  }
  OpenStore();
  PlayerSystem& p = Boot();
  // Neither saved value survives one damaged byte: 900 points and level 7 both fall back to their
  // defaults.
  EXPECT_EQ(p.Point(), 0);
  EXPECT_EQ(p.Level(), 1);
  EXPECT_EQ(WarningsContaining("saved profile was damaged"), 1);
  // The damaged file is still there for whoever wants to look at it.
  int aside = 0;
  // Matching by prefix leaves the rest of the set-aside file's name open.
  for (auto& e : std::filesystem::directory_iterator(dir))
    aside += e.path().filename().string().starts_with("prefs.bin.corrupt-");
  EXPECT_EQ(aside, 1);
}

TEST_F(Profile, AStoreThatCannotBeWrittenIsNeverOverwritten) {
  Prefs().SetInt("Point", 900);
  engine::SecurePrefs::SetDefault(nullptr);
  // Another key: the store opens in memory only and leaves the file alone.
  engine::SecurePrefs::SetDefault(std::make_unique<engine::SecurePrefs>(PrefsPath(), "not a key"));
  PlayerSystem& p = Boot();
  EXPECT_EQ(WarningsContaining("cannot be written"), 1);
  // This write has to stay in memory; the store reopened with the fixture's key must still read
  // 900 from the file.
  p.SetPoint(5);
  OpenStore();
  EXPECT_EQ(Prefs().GetInt("Point", -1), 900);
}

}  // namespace
}  // namespace reef::test
