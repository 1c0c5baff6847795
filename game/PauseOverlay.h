#pragma once
// PauseOverlay (desktop): during a run, Escape or a window that loses focus pauses the game
// (GameSystem::GamePause) and shows a small "Paused" overlay; a click or a key resumes
// (GamePlay). It pauses only what it paused itself and changes no game state. The first scene
// carries it.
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
  void OnGUI() override;

  bool Shown() const { return shown_; }
  // Pauses the run (when one is playing and the clock runs); false when nothing was paused.
  bool Pause();
  void Resume();

 private:
  void OnEvent(engine::PlatformEvent& e);
  bool shown_ = false;
  bool armed_ = false;  // the event that paused is not the one that resumes
  engine::EventToken token_ = 0;
};

}  // namespace reef
