// The real first scene over a saved profile: the profile is restored, the 30 fish are loaded
// with only the saved one shown, and the loading bar reaches 100 % (and a little more) with the
// course by the time the menu comes up.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Obscured.h"
#include "engine/prefs/SecurePrefs.h"
#include "framework/FrameWork.h"
#include "framework/gmPlayerPrefs.h"
#include "player/PlayerSystem.h"
#include "tests/support/BootedGame.h"
#include "ui/UILoad.h"
#include "ui/UISystem.h"

namespace reef::test {
namespace {

using Startup = BootedGame;

TEST_F(Startup, TheSavedProfileAndItsFishAreThereWhenTheMenuComesUp) {
  engine::SecurePrefs& prefs = engine::SecurePrefs::Default();
  prefs.SetInt("BestScore", 42);
  prefs.SetInt("Point", 500);
  prefs.SetInt("Level", 3);
  prefs.SetInt("FishID", 12);
  gmPlayerPrefs::SaveList<engine::ObscuredInt>("MyFishList", {1, 12});

  BootToMenu();

  PlayerSystem* p = FrameWork::gPlayer;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->BestScore(), 42);
  EXPECT_EQ(p->Point(), 500);
  EXPECT_EQ(p->Level(), 3);
  EXPECT_EQ(std::vector<int>(p->MyFishList().begin(), p->MyFishList().end()), (std::vector<int>{1, 12}));
  EXPECT_EQ(p->CurrentFishId(), 12);
  std::set<engine::GameObject*> fish(p->FishList().begin(), p->FishList().end());
  EXPECT_EQ(fish.size(), 30u);
  EXPECT_FALSE(fish.contains(nullptr));
  for (int id = 1; id <= PlayerSystem::kFishCount; ++id)
    EXPECT_EQ(p->GetFish(id)->ActiveSelf(), id == 12) << "fish " << id;

  UILoad* load = FrameWork::gUI ? FrameWork::gUI->GetComponent<UILoad>("_Load") : nullptr;
  ASSERT_NE(load, nullptr);
  // Ground and start 4 each, 20 areas 2 each, 30 fish 2 each: a full bar and a little more.
  EXPECT_EQ(load->ProgressValue(), 4 + 4 + 20 * 2 + 30 * 2);
  for (const engine::LogLine& line : engine::Log::Captured())
    if (line.level != engine::LogLevel::Info) {
      EXPECT_EQ(line.text.find("PlayerSystem"), std::string::npos) << line.text;
    }
}

}  // namespace
}  // namespace reef::test
