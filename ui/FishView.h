#pragma once
// FishView: the fish shown large by the store camera between the panel's bands, shared by the
// store and the level-up panels: opening and closing the view (its camera, the menu's offers
// covered, the fish moved to the view and back), a fish's body lit (owned) or dark (locked), and
// the reveal effect of a new fish. Holds no state; the two panels call it.
#include <functional>

#include "engine/core/Math.h"
#include "engine/task/Task.h"

namespace engine {
class GameObject;
class UIPanel;
}  // namespace engine

namespace reef {

class FishView {
 public:
  static constexpr engine::Color kOwnedBody{1, 1, 1, 1};
  static constexpr engine::Color kLockedBody{0.2f, 0.2f, 0.2f, 1};

  // The view's camera on and the menu's offers out of sight.
  static void Open();
  // The fish in play out of sight, every fish at the view's position.
  static void BringFishIn();
  // Every fish back at the play position, the camera off, the menu uncovered.
  static void Close();

  // The body of `fish` lit (owned) or dark (locked); nothing for no fish.
  static void Light(engine::GameObject* fish, bool owned);
  // A fish's turn undone and the fish out of sight (leaving the centre of the view).
  static void ResetAndHide(engine::GameObject* fish);

  // The reveal of a new fish on the panel's effect `fx` (its sound, fades and particles) until
  // its particles have died out, at least one frame; `eachFrame` runs before every frame's wait.
  static engine::Task Reveal(engine::UIPanel* fx, std::function<void()> eachFrame = {});
};

}  // namespace reef
