#pragma once
// A small UI scene for panel tests: an engine with tweens and widgets, a "UI Root", and an object
// carrying the resource and UI systems (published through FrameWork's handles). Boot() runs the
// UI system's start-up restore, which loads the panels from "UI/<name>" and registers them, so a
// test drives its panels through the real command queue:
//   UISystemScene scene;                      // the game's built assets
//   scene.Boot();
//   scene.ui->Command(UICommand("_Menu", eUICmd::Show, 0.2f, 0));
//   scene.Frames(20);
//   scene.Click(*menu->btnStart);              // through the engine's input, as a player does
// With a folder of its own, a test writes the panel templates it needs first:
//   UISystemScene scene(UISystemScene::OwnAssets);
//   scene.WriteAsset("UI/_Menu.json", R"({"name": "_Menu", ...})");
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "data/gmResourceSystem.h"
#include "engine/asset/AssetStore.h"
#include "engine/asset/DefaultAssets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputInjector.h"
#include "engine/tween/TweenRunner.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetSystem.h"
#include "framework/FrameWork.h"
#include "tests/support/WidgetClick.h"
#include "ui/UISystem.h"

namespace uitest {

class UISystemScene {
 public:
  enum Assets { GameAssets, OwnAssets };

  explicit UISystemScene(Assets assets = GameAssets) {
    if (assets == OwnAssets) {
      static std::atomic<int> counter{0};
      folder_ = std::filesystem::temp_directory_path() /
                ("reef-ui-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
      std::filesystem::create_directories(folder_ / "UI");
      engine::SetAssets(std::make_unique<engine::AssetStore>(folder_));
    }
    engine::TweenRunner::Install(engine);
    engine::WidgetSystem::Install(engine);
    root = engine.GetScene().CreateObject("UI Root")->AddComponent<engine::UIRoot>();
    systems = engine.GetScene().CreateObject("Systems");
    resources = systems->AddComponent<reef::gmResourceSystem>();
    ui = systems->AddComponent<reef::UISystem>();
    resources->Init();
    ui->Init();
    reef::FrameWork::gResource = resources;
    reef::FrameWork::gUI = ui;
  }
  ~UISystemScene() {
    engine.GetScene().Clear();
    reef::FrameWork::gResource = nullptr;
    reef::FrameWork::gUI = nullptr;
    reef::FrameWork::gGame = nullptr;
    if (!folder_.empty()) {
      engine::SetAssets(nullptr);
      std::error_code ec;
      std::filesystem::remove_all(folder_, ec);
    }
  }
  UISystemScene(const UISystemScene&) = delete;
  UISystemScene& operator=(const UISystemScene&) = delete;

  void WriteAsset(const std::string& relative, const std::string& content) const {
    std::filesystem::path file = folder_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << content;
  }

  // Runs the UI system's restore to its end (every panel loaded or found missing): two frames
  // per panel.
  void Boot() {
    ui->StartTask(ui->SysRestore(), "UISystem.SysRestore");
    for (int i = 0; i < 40 && !ui->IsAvailable(); ++i) Frame();
    if (!ui->IsAvailable())
      for (const engine::LogLine& line : engine::Log::Captured()) ADD_FAILURE() << line.text;
    ASSERT_TRUE(ui->IsAvailable()) << "the UI system did not finish its start-up";
  }

  void Frame(double realDelta = 1.0 / 60) { engine.Frame(realDelta); }
  // What a player does, each followed by a frame: a click that must land on the widget (on c's
  // object), a key pressed and let go.
  void Click(const engine::UIWidget& w) {
    EXPECT_TRUE(reef::test::ClickOn(engine, hand, w));
    Frame();
  }
  void Click(const engine::Component& c) {
    const auto* w = c.GetGameObject().GetComponent<engine::UIWidget>();
    ASSERT_NE(w, nullptr) << c.GetGameObject().Name() << " has no widget to click";
    Click(*w);
  }
  void Key(SDL_Keycode key) {
    hand.Key(key);
    Frame();
  }
  void Frames(int n, double realDelta = 1.0 / 60) {
    for (int i = 0; i < n; ++i) Frame(realDelta);
  }

  engine::Engine engine;
  engine::InputInjector hand{engine};
  engine::UIRoot* root = nullptr;
  engine::GameObject* systems = nullptr;
  reef::gmResourceSystem* resources = nullptr;
  reef::UISystem* ui = nullptr;

 private:
  std::filesystem::path folder_;
};

}  // namespace uitest
