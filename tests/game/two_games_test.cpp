// Two whole games booted in one process keep their state apart: each engine has its own
// systems behind the framework's handles, its own single instances, panels, events and keys, and
// its own sound, text, preference and asset stores, which outlive the other game's teardown.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "engine/asset/DefaultAssets.h"
#include "engine/asset/SceneLoader.h"
#include "engine/asset/Template.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/input/InputInjector.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/render/Gui.h"
#include "engine/widgets/UIGlyphAtlas.h"
#include "engine/widgets/UITextLayout.h"
#include "engine/widgets/WidgetSystem.h"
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
  // A second game, booted to its menu beside the first.
  void BootSecond() {
    secondDevice = engine::RenderDevice::CreateOffscreen(320, 180);
    ASSERT_NE(secondDevice, nullptr);
    second = std::make_unique<engine::Engine>();
    second->InstallStandardModules(secondDevice.get(), true);
    secondDriver = std::make_unique<engine::HeadlessDriver>(*second);
    ASSERT_TRUE(engine::LoadScene(second->Assets(), "Scenes/Main", &second->GetScene()));
    for (int i = 0; i < 3000 && !(Look(*second).game && Look(*second).game->GetGameState() == eGameState::Prepare); ++i)
      secondDriver->Step();
    ASSERT_NE(Look(*second).game, nullptr);
    ASSERT_EQ(Look(*second).game->GetGameState(), eGameState::Prepare);
  }
  std::unique_ptr<engine::RenderDevice> secondDevice;
  std::unique_ptr<engine::Engine> second;
  std::unique_ptr<engine::HeadlessDriver> secondDriver;
};

TEST_F(TwoGames, KeepTheirSystemsPanelsEventsAndKeysApart) {
  BootToMenu();
  const Seen first = Look(*eng);

  ASSERT_NO_FATAL_FAILURE(BootSecond());
  const Seen other = Look(*second);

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

// The engine's own stores: each game hears through its own device and listener, keeps its own
// profile and asset cache and its own fonts and glyphs; when one game goes, the other's text,
// sound, profile and assets go on working.
TEST_F(TwoGames, KeepTheirSoundTextPrefsAndAssetsAndOutliveTheOthersTeardown) {
  BootToMenu();
  ASSERT_NO_FATAL_FAILURE(BootSecond());

  ASSERT_NE(eng->SoundIfMade(), nullptr);
  ASSERT_NE(second->SoundIfMade(), nullptr);
  EXPECT_NE(eng->SoundIfMade()->Output(), second->SoundIfMade()->Output());
  const engine::AudioListener* firstEars = nullptr;
  const engine::AudioListener* secondEars = nullptr;
  {
    engine::Engine::CurrentScope scope(eng.get());
    firstEars = engine::AudioListener::Current();
  }
  {
    engine::Engine::CurrentScope scope(second.get());
    secondEars = engine::AudioListener::Current();
  }
  EXPECT_NE(firstEars, nullptr);
  EXPECT_NE(secondEars, nullptr);
  EXPECT_NE(firstEars, secondEars) << "each game hears from its own listener";
  EXPECT_EQ(&firstEars->GetEngine(), eng.get());

  // Profiles: what one game saves the other does not see.
  EXPECT_NE(&eng->Prefs(), &second->Prefs());
  {
    engine::Engine::CurrentScope scope(second.get());
    engine::SecurePrefs::Default().SetInt("TwoGamesMark", 7);
  }
  EXPECT_FALSE(eng->Prefs().HasKey("TwoGamesMark"));
  EXPECT_EQ(second->Prefs().GetInt("TwoGamesMark"), 7);

  // Asset caches: each game loaded its own; clearing one leaves the other's.
  EXPECT_NE(&eng->Assets(), &second->Assets());
  const size_t firstCached = eng->Assets().CachedCount();
  EXPECT_GT(firstCached, 0u);
  second->Assets().ClearCache();
  EXPECT_EQ(eng->Assets().CachedCount(), firstCached);

  // Text: glyphs and fonts per game.
  EXPECT_NE(&eng->Widgets().Glyphs(), &second->Widgets().Glyphs());
  EXPECT_NE(&eng->Widgets().Fonts(), &second->Widgets().Fonts());

  // The second game goes.
  second->Quit();
  secondDriver.reset();
  second.reset();
  secondDevice.reset();

  Frames(5);
  engine::Engine::CurrentScope scope(eng.get());
  // Its text: labels lay out new glyphs (Korean from the fallback face too), and the
  // immediate-mode text still measures.
  engine::UITextLayout layout;
  layout.Build(eng->Widgets(), "Reef \xeb\xac\xbc 42", 24, engine::UITextAlign::Left);
  EXPECT_EQ(layout.Quads().size(), 7u);
  EXPECT_GT(engine::Gui::MeasureText("Reef 42", 18).x, 30.0f) << "the font library is still open";
  // Its sound: a clip from its own store plays on its own device.
  std::shared_ptr<engine::AudioClip> clip = engine::Assets().Load<engine::AudioClip>("Sounds/Die_001");
  ASSERT_NE(clip, nullptr);
  auto* source = eng->GetScene().CreateObject("TwoGamesSound")->AddComponent<engine::AudioSource>();
  source->SetClip(clip);
  source->Play();
  Frames(1);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(engine::AudioListener::Current(), firstEars);
  // Its profile and its assets.
  EXPECT_TRUE(engine::SecurePrefs::Default().SetInt("AfterTheOther", 3));
  EXPECT_EQ(eng->Prefs().GetInt("AfterTheOther"), 3);
  EXPECT_NE(engine::Assets().Load<engine::Template>("UI/_Menu"), nullptr);
  EXPECT_EQ(FrameWork::gGame->GetGameState(), eGameState::Prepare);
}

}  // namespace
}  // namespace reef::test
