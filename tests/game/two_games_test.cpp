// Two whole games booted in one process keep their state apart: each engine has its own
// systems behind the framework's handles, its own single instances, panels, events and keys.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "engine/asset/DefaultAssets.h"
#include "engine/asset/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/input/InputInjector.h"
#include "framework/FrameWork.h"
#include "game/CameraController.h"
#include "game/GameSystem.h"
#include "player/PlayerSystem.h"
#include "tests/support/BootedGame.h"
#include "ui/UIBase.h"
#include "ui/UISystem.h"

namespace reef::test {
namespace {

class TwoGames : public BootedGame {
 protected:
  void TearDown() override {
    if (second) {
      second->Quit();
      second->GetScene().Clear();
    }
    secondDriver.reset();
    second.reset();
    secondDevice.reset();
    BootedGame::TearDown();
  }
  // What the handles and instances say while `e` is the current engine.
  struct Seen {
    GameSystem* game;
    PlayerSystem* player;
    UISystem* ui;
    CameraController* camera;
    size_t panels;
  };
  static Seen Look(engine::Engine& e) {
    engine::Engine::CurrentScope scope(&e);
    return {FrameWork::gGame, FrameWork::gPlayer, FrameWork::gUI, CameraController::I(), UIBase::Panels().size()};
  }
  std::unique_ptr<engine::RenderDevice> secondDevice;
  std::unique_ptr<engine::Engine> second;
  std::unique_ptr<engine::HeadlessDriver> secondDriver;
};

TEST_F(TwoGames, KeepTheirSystemsPanelsEventsAndKeysApart) {
  BootToMenu();
  const Seen first = Look(*eng);

  secondDevice = engine::RenderDevice::CreateOffscreen(320, 180);
  ASSERT_NE(secondDevice, nullptr);
  second = std::make_unique<engine::Engine>();
  second->InstallStandardModules(secondDevice.get(), true);
  secondDriver = std::make_unique<engine::HeadlessDriver>(*second);
  ASSERT_TRUE(engine::LoadScene(engine::Assets(), "Scenes/Main", &second->GetScene()));
  for (int i = 0; i < 3000 && !(Look(*second).game && Look(*second).game->GetGameState() == eGameState::Prepare); ++i)
    secondDriver->Step();
  const Seen other = Look(*second);
  ASSERT_NE(other.game, nullptr);
  ASSERT_EQ(other.game->GetGameState(), eGameState::Prepare);

  for (auto [mine, theirs] : {std::pair<const void*, const void*>{first.game, other.game}, {first.player, other.player},
                              {first.ui, other.ui}, {first.camera, other.camera}}) {
    EXPECT_NE(mine, nullptr);
    EXPECT_NE(mine, theirs);
  }
  EXPECT_EQ(&first.game->GetEngine(), eng.get());
  EXPECT_EQ(&other.game->GetEngine(), second.get());
  EXPECT_EQ(Look(*eng).game, first.game) << "booting the second game changed nothing in the first";
  EXPECT_EQ(first.panels, other.panels) << "each engine lists its own eight panels";
  EXPECT_EQ(Look(*eng).panels, first.panels);

  // A run started in the second game: its Playing listeners run, the first game's do not.
  {
    engine::Engine::CurrentScope scope(second.get());
    other.game->SetGameState(eGameState::Playing);
  }
  for (int i = 0; i < 30; ++i) secondDriver->Step();
  Frames(30);
  EXPECT_EQ(other.game->GetGameState(), eGameState::Playing);
  EXPECT_EQ(first.game->GetGameState(), eGameState::Prepare);
  EXPECT_EQ(Look(*eng).game->GetGameState(), eGameState::Prepare);

  // Escape in the second game pauses its run; the first game hears nothing.
  engine::InputInjector(*second).Key(SDLK_ESCAPE);
  secondDriver->Step();
  EXPECT_EQ(other.game->GetTimeScale(), 0.0f) << "paused";
  EXPECT_GT(first.game->GetTimeScale(), 0.0f);
}

}  // namespace
}  // namespace reef::test
