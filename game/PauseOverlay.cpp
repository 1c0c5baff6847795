#include "game/PauseOverlay.h"

#include <SDL2/SDL.h>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/platform/PlatformEvents.h"
#include "framework/FrameWork.h"
#include "framework/MenuView.h"
#include "game/GameSystem.h"

namespace reef {

void PauseOverlay::OnEnable() {
  token_ = GetEngine().Events().Sdl().Subscribe([this](engine::PlatformEvent& e) { OnEvent(e); });
}

void PauseOverlay::OnDisable() {
  GetEngine().Events().Sdl().Unsubscribe(token_);
  token_ = 0;
}

bool PauseOverlay::Pause() {
  GameSystem* game = FrameWork::gGame;
  if (shown_ || !game || game->GetGameState() != eGameState::Playing || game->GetTimeScale() == 0) return false;
  game->GamePause();
  shown_ = true;
  armed_ = false;
  ShowCard(true);
  return true;
}

void PauseOverlay::Resume() {
  if (!shown_) return;
  shown_ = false;
  ShowCard(false);
  if (FrameWork::gGame) FrameWork::gGame->GamePlay();
}

void PauseOverlay::QuitToMenu() {
  if (!shown_) return;
  Resume();
  if (FrameWork::gGame) FrameWork::gGame->QuitRun();
}

void PauseOverlay::ShowCard(bool shown) {
  if (MenuView* menu = FrameWork::Menu()) menu->ShowPause(shown, this);
}

void PauseOverlay::OnApplicationPause(bool paused) {
  if (paused && !(FrameWork::gGame && FrameWork::gGame->Runs().Armed())) Pause();
}

void PauseOverlay::OnEvent(engine::PlatformEvent& e) {
  const SDL_Event& s = e.sdl;
  if (e.handled || s.type != SDL_KEYDOWN || s.key.repeat) return;
  const SDL_Keycode k = s.key.keysym.sym;
  if (!shown_) {
    // Watching a replay, Escape leaves it (its clock is the recording's: no pause).
    if (k == SDLK_ESCAPE && FrameWork::gGame && FrameWork::gGame->Runs().Armed()) {
      FrameWork::gGame->Runs().Stop();
      e.handled = true;
      return;
    }
    if (k == SDLK_ESCAPE && Pause()) e.handled = true;
    return;
  }
  // Only while the pause card is on top (the settings opened from it close first).
  MenuView* menu = FrameWork::Menu();
  if (!armed_ || (menu && !menu->OnTop())) return;
  if (k == SDLK_ESCAPE || k == SDLK_SPACE || k == SDLK_RETURN || k == SDLK_KP_ENTER) {
    Resume();
    e.handled = true;
  }
}

void PauseOverlay::Update() {
  // A new frame has begun since the pause: the next key may resume.
  if (shown_) armed_ = true;
  // The run ended some other way while paused: nothing to show any more.
  if (shown_ && (!FrameWork::gGame || FrameWork::gGame->GetGameState() != eGameState::Playing)) {
    shown_ = false;
    ShowCard(false);
  }
}

ENGINE_REGISTER_COMPONENT(PauseOverlay, t) {}

}  // namespace reef
