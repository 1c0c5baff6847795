#include "game/PauseOverlay.h"

#include <SDL2/SDL.h>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/render/Gui.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderRegistry.h"
#include "framework/FrameWork.h"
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
  return true;
}

void PauseOverlay::Resume() {
  if (!shown_) return;
  shown_ = false;
  if (FrameWork::gGame) FrameWork::gGame->GamePlay();
}

void PauseOverlay::OnApplicationPause(bool paused) {
  if (paused && !(FrameWork::gGame && FrameWork::gGame->Runs().Armed())) Pause();
}

void PauseOverlay::OnEvent(engine::PlatformEvent& e) {
  const SDL_Event& s = e.sdl;
  const bool key = s.type == SDL_KEYDOWN && !s.key.repeat;
  const bool click = s.type == SDL_MOUSEBUTTONDOWN;
  if (!shown_) {
    // Watching a replay, Escape leaves it (its clock is the recording's: no pause).
    if (key && s.key.keysym.sym == SDLK_ESCAPE && FrameWork::gGame && FrameWork::gGame->Runs().Armed()) {
      FrameWork::gGame->Runs().Stop();
      e.handled = true;
      return;
    }
    if (key && s.key.keysym.sym == SDLK_ESCAPE && Pause()) e.handled = true;
    return;
  }
  if ((key || click) && armed_) {
    Resume();
    e.handled = true;
  }
}

void PauseOverlay::Update() {
  // A new frame has begun since the pause: the next click or key resumes.
  if (shown_) armed_ = true;
  // The run ended some other way while paused: nothing to show any more.
  if (shown_ && (!FrameWork::gGame || FrameWork::gGame->GetGameState() != eGameState::Playing)) shown_ = false;
}

void PauseOverlay::OnGUI() {
  if (!shown_) return;
  engine::RenderDevice* device = GetEngine().Rendering().Device();
  if (!device) return;
  const float w = static_cast<float>(device->Width()), h = static_cast<float>(device->Height());
  const float s = h / 720.0f;
  engine::Gui::Label({0, h * 0.5f - 70 * s, w, 70 * s}, "Paused",
                     {static_cast<int>(56 * s), engine::Color{1, 1, 1, 0.95f}, engine::TextAnchor::MiddleCenter});
  engine::Gui::Label({0, h * 0.5f + 4 * s, w, 40 * s}, "Click or press a key to go on",
                     {static_cast<int>(24 * s), engine::Color{0.85f, 0.95f, 1, 0.9f}, engine::TextAnchor::MiddleCenter});
}

ENGINE_REGISTER_COMPONENT(PauseOverlay, t) {}

}  // namespace reef
