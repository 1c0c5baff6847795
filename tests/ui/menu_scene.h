#pragma once
// MenuScene: the framework with all its systems and the real panels, but the stub game in place
// of the game system (no course, no fish), and the menu shown between runs; the menu and settings
// tests that need nothing of a run use it instead of the booted game, at a small part of its cost.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputInjector.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/tween/TweenRunner.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetSystem.h"
#include "framework/FrameWork.h"
#include "framework/UICommand.h"
#include "player/PlayerSystem.h"
#include "tests/support/ExpectedErrors.h"
#include "tests/support/StubGame.h"
#include "tests/support/WidgetClick.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"

namespace uitest {

class MenuScene {
 public:
  MenuScene() {
    engine::Log::StartCapture();
    engine::SecurePrefs::SetDefault(std::make_unique<engine::SecurePrefs>(""));
    engine::TweenRunner::Install(engine);
    engine::WidgetSystem::Install(engine);
    engine::Audio::Install(engine, true);
    root = engine.GetScene().CreateObject("UI Root")->AddComponent<engine::UIRoot>();
    // As the first scene holds it: built inactive with the stub on it, which the framework
    // takes as its game system, then activated.
    engine::GameObject* fw = engine.GetScene().CreateObject("FrameWork", nullptr, false);
    game = fw->AddComponent<reef::test::StubGame>();
    fw->AddComponent<reef::FrameWork>();
    fw->SetActive(true);
  }
  ~MenuScene() {
    engine.GetScene().Clear();
    engine::SecurePrefs::SetDefault(nullptr);
    engine::Log::StopCapture();
  }
  MenuScene(const MenuScene&) = delete;
  MenuScene& operator=(const MenuScene&) = delete;

  // Runs the framework's restore to its end (files are read on worker threads: the frames leave
  // them a moment), then shows the menu as Prepare does.
  void Boot() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto ready = [] {
      return reef::FrameWork::gPlayer && reef::FrameWork::gPlayer->IsAvailable() && reef::FrameWork::gUI &&
             reef::FrameWork::gUI->IsAvailable();
    };
    while (!ready() && std::chrono::steady_clock::now() < deadline) {
      Frame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(ready()) << "the framework did not finish its start-up";
    ASSERT_EQ(reef::FrameWork::gGame, game) << "the stub stands in for the game system";
    game->SetGameState(reef::eGameState::Prepare);
    reef::FrameWork::gUI->Command(reef::UICommand("_Menu", reef::eUICmd::Show, 0.2f, 0));
    menu = reef::FrameWork::gUI->GetComponent<reef::UIMenu>("_Menu");
    ASSERT_NE(menu, nullptr);
    Frames(30);  // the fade-in and the menu's first refresh
    ASSERT_TRUE(menu->GetGameObject().ActiveInHierarchy());
  }

  void Frame(double realDelta = 1.0 / 60) { engine.Frame(realDelta); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames of 1/60 s for `seconds` of real time.
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }
  // Frames until `done` or `frames` frames have run.
  bool StepUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && !done(); ++i) Frame();
    return done();
  }
  // A player's click (it must land on the widget on c's object), then a frame.
  void Click(const engine::Component& c) {
    const auto* w = c.GetGameObject().GetComponent<engine::UIWidget>();
    ASSERT_NE(w, nullptr) << c.GetGameObject().Name() << " has no widget to click";
    EXPECT_TRUE(reef::test::ClickOn(engine, hand, *w));
    Frame();
  }

  engine::Engine engine;
  engine::InputInjector hand{engine};
  engine::UIRoot* root = nullptr;
  reef::test::StubGame* game = nullptr;
  reef::UIMenu* menu = nullptr;
  // What the fixture's TearDown checks the log against.
  reef::test::ExpectedErrors errors;
};

}  // namespace uitest
