#pragma once
// The booted game at the size of the window (1280x720, where the golden images and the clicks'
// pixels live) with a fixed random seed, and what a player does to it: clicks in window pixels,
// keys, waits on the game clock.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/asset/DefaultAssets.h"
#include "engine/asset/SceneLoader.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/render/RenderDevice.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UIWidget.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"
#include "player/PlayerSystem.h"
#include "tests/support/BootedGame.h"
#include "framework/UICommand.h"
#include "ui/UISystem.h"

namespace uitest {

class GameBoot : public reef::test::BootedGame {
 protected:
  GameBoot() : BootedGame({.width = 1280, .height = 720, .seed = 7}) {}

  // Boots to Prepare and waits until the menu panel is up and has faded in.
  void Boot() {
    BootToMenu();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunUntil([] { return reef::FrameWork::gUI && reef::FrameWork::gUI->IsAvailable(); }))
        << "the UI did not become available";
    ASSERT_NE(reef::FrameWork::gUI->Find("_Menu"), nullptr);
    // Prepare shows the menu; a game that does not yet is given the same command here.
    Frames(2);
    if (!reef::FrameWork::gUI->Find("_Menu")->ActiveInHierarchy())
      reef::FrameWork::gUI->Command(reef::UICommand("_Menu", reef::eUICmd::Show, 0.2f, 0));
    ASSERT_TRUE(RunUntil([] { return reef::FrameWork::gUI->Find("_Menu")->ActiveInHierarchy(); }));
    Frames(30);  // the menu's fade-in and the profile's first refresh
  }

  // Frames until `done` or `frames` frames have run (for waits on the game clock).
  bool StepUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && !done(); ++i) driver->Step();
    return done();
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
};

}  // namespace uitest
