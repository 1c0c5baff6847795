#pragma once
// The real first scene booted headless with the real assets, a fresh profile in a temporary
// preference store and the software renderer into an offscreen surface: the whole game, driven
// frame by frame through the platform events a player makes (clicks in window pixels, keys).
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "engine/asset/DefaultAssets.h"
#include "engine/asset/SceneLoader.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/tween/TweenRunner.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetSystem.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"
#include "player/PlayerSystem.h"
#include "ui/UICommand.h"
#include "ui/UISystem.h"

namespace uitest {

class GameBoot : public ::testing::Test {
 protected:
  static constexpr std::string_view kPrefsKey = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

  void SetUp() override {
    engine::Log::StartCapture();
    dir = std::filesystem::temp_directory_path() /
          ("reef-menu-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::SecurePrefs::SetDefault(std::make_unique<engine::SecurePrefs>(dir / "prefs.bin", kPrefsKey));
    device = engine::RenderDevice::CreateOffscreen(1280, 720);
    ASSERT_NE(device, nullptr);
    eng = std::make_unique<engine::Engine>();
    engine::PhysicsWorld::Install(*eng);
    engine::TweenRunner::Install(*eng);
    engine::Audio::Install(*eng, true);
    engine::RenderPipeline::Install(*eng, *device);
    engine::WidgetSystem::Install(*eng);
    engine::Input::Install(*eng);
    driver = std::make_unique<engine::HeadlessDriver>(*eng);
    engine::Random::Seed(7);
  }

  void TearDown() override {
    if (eng) eng->Quit();
    driver.reset();
    eng.reset();
    device.reset();
    engine::Audio::Shutdown();
    engine::SecurePrefs::SetDefault(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    engine::Log::StopCapture();
  }

  // Loads the first scene and runs until the menu stands in Prepare. Start-up reads assets off
  // the main thread, so the frames leave them wall-clock time.
  void Boot() {
    ASSERT_TRUE(engine::LoadScene(engine::Assets(), "Scenes/Main", &eng->GetScene()));
    if (!eng->GetScene().Find("UI Root")) eng->GetScene().CreateObject("UI Root")->AddComponent<engine::UIRoot>();
    ASSERT_TRUE(RunUntil([] {
      return reef::FrameWork::gGame && reef::FrameWork::gGame->GetGameState() == reef::eGameState::Prepare &&
             reef::FrameWork::gUI && reef::FrameWork::gUI->IsAvailable();
    })) << "the game did not reach Prepare";
    ASSERT_NE(reef::FrameWork::gUI->Find("_Menu"), nullptr);
    // Prepare shows the menu; a game that does not yet is given the same command here.
    Frames(2);
    if (!reef::FrameWork::gUI->Find("_Menu")->ActiveInHierarchy())
      reef::FrameWork::gUI->Command(reef::UICommand("_Menu", reef::eUICmd::Show, 0.2f, 0));
    ASSERT_TRUE(RunUntil([] { return reef::FrameWork::gUI->Find("_Menu")->ActiveInHierarchy(); }));
    Frames(30);  // the menu's fade-in and the profile's first refresh
  }

  bool RunUntil(const std::function<bool()>& done, double seconds = 60) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      driver->Step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  // Frames until `done` or `frames` frames have run (for waits on the game clock).
  bool StepUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && !done(); ++i) driver->Step();
    return done();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) driver->Step();
  }
  // Frames of 1/60 s until `seconds` of real (and, unpaused, game) time have passed.
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  // Window pixels of the centre of a widget (the last layout).
  SDL_Point PixelOf(const engine::UIWidget& w) const {
    const engine::UIRoot* root = w.GetGameObject().GetComponentInParent<engine::UIRoot>();
    float s = root ? root->Scale() : 1.0f;
    float h = root ? root->ScreenSize().y : 720.0f;
    const engine::Rect& r = w.WorldRect();
    return {static_cast<int>((r.x + r.width * 0.5f) * s), static_cast<int>(h - (r.y + r.height * 0.5f) * s)};
  }
  void Mouse(Uint32 type, SDL_Point p) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = p.x;
      e.motion.y = p.y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = p.x;
      e.button.y = p.y;
    }
    eng->Events().Dispatch(e);
  }
  // A player's click on the widget: press and release over it, then a frame.
  void Click(const engine::UIWidget& w) {
    SDL_Point p = PixelOf(w);
    Mouse(SDL_MOUSEMOTION, p);
    Mouse(SDL_MOUSEBUTTONDOWN, p);
    Mouse(SDL_MOUSEBUTTONUP, p);
    driver->Step();
  }
  void Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    eng->Events().Dispatch(e);
    e.type = SDL_KEYUP;
    eng->Events().Dispatch(e);
    driver->Step();
  }
  template <typename T>
  T* Panel(const char* name) const {
    return reef::FrameWork::gUI ? reef::FrameWork::gUI->GetComponent<T>(name) : nullptr;
  }
  reef::PlayerSystem& Player() const { return *reef::FrameWork::gPlayer; }
  reef::GameSystem& Game() const { return *reef::FrameWork::gGame; }

  std::filesystem::path dir;
  std::unique_ptr<engine::RenderDevice> device;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::HeadlessDriver> driver;
};

}  // namespace uitest
