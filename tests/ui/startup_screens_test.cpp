// Start-up as a player sees it in the whole game: the logo and the loading bar have the screen to
// themselves; the house banner comes along the bottom once loading has ended, and only one.
#include <gtest/gtest.h>

#include "tests/support/BootedGame.h"

namespace {

using reef::eGameState;

int VisibleBanners(engine::Scene& scene) {
  int n = 0;
  for (const auto& o : scene.Objects()) n += o->Name() == "House Banner" && o->ActiveInHierarchy();
  return n;
}

class StartupTest : public reef::test::BootedGame {
 protected:
  StartupTest() : BootedGame(reef::test::WindowBoot()) {}
};

TEST_F(StartupTest, TheBannerWaitsUntilLoadingHasEndedAndComesOnce) {
  ASSERT_TRUE(engine::LoadScene(engine::Assets(), "Scenes/Main", &eng->GetScene()));
  int framesWithLogo = 0, framesLoading = 0, framesWithBanner = 0;
  ASSERT_TRUE(RunUntil([&] {
    const bool loaded = reef::FrameWork::gGame && reef::FrameWork::gGame->GetGameState() == eGameState::Prepare;
    if (loaded) return true;
    framesWithLogo += eng->GetScene().Find("Logo") != nullptr;
    framesLoading += reef::FrameWork::gGame && reef::FrameWork::gGame->GetGameState() == eGameState::Loading;
    framesWithBanner += VisibleBanners(eng->GetScene()) > 0;
    return false;
  }));
  EXPECT_EQ(framesWithBanner, 0) << "a banner over the logo or the loading bar";
  EXPECT_GT(framesWithLogo, 0);
  EXPECT_GT(framesLoading, 0);
  Frames(2);
  EXPECT_EQ(VisibleBanners(eng->GetScene()), 1) << "one banner from the end of loading on";
  // A run and the menu after it keep the one banner.
  Game().SetGameState(eGameState::Playing, false);
  Seconds(1);
  EXPECT_EQ(VisibleBanners(eng->GetScene()), 1);
}

}  // namespace
