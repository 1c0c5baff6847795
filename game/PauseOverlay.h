#pragma once
// PauseOverlay (desktop): during a run, Escape or a window that loses focus pauses the game
// (GameSystem::GamePause) and brings up the menu's pause card (the run dimmed; Resume, Settings,
// Quit to menu). Only Resume, Escape, Space or Enter resume (GamePlay) while the card is on top;
// other keys (F11 among them) and clicks elsewhere leave the run paused. It pauses only what it
// paused itself. The first scene carries it.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace engine {
struct PlatformEvent;
}

namespace reef {

class PauseOverlay : public engine::Behaviour {
  ENGINE_COMPONENT(PauseOverlay)
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;
  void Update() override;

  bool Shown() const { return shown_; }
  // Pauses the run (when one is playing and the clock runs); false when nothing was paused.
  bool Pause();
  void Resume();
  // Ends the paused run and goes back to the menu (its points and experience are credited).
  void QuitToMenu();

 private:
  void OnEvent(engine::PlatformEvent& e);
  void ShowCard(bool shown);
  bool shown_ = false;
  bool armed_ = false;  // the event that paused is not the one that resumes
  engine::EventToken token_ = 0;
};

}  // namespace reef
