#pragma once
// FishDrag: on the drag area of the fish view (store and level-up panels); a horizontal drag
// turns the shown fish about the world's vertical axis.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace reef {

class UIStore;

class FishDrag : public engine::Behaviour {
  ENGINE_COMPONENT(FishDrag)
 public:
  FishDrag() = default;
  FishDrag(const FishDrag& o) : engine::Behaviour(o) {}

  // Degrees per interface unit of drag per second of frame time.
  static constexpr float kTurnSpeed = 100.0f;

  void Awake() override;
  void OnDestroy() override;
  // Drag handler: delta in interface units.
  void OnDragA(engine::GameObject* go, engine::Vector2 delta);
  // The fish a drag turns now (nullptr: none).
  engine::GameObject* Target() const;

 private:
  // The store panel, looked up on first use.
  mutable UIStore* uiStore = nullptr;
  engine::GameObject* listenerObject_ = nullptr;
  engine::EventToken token_ = 0;
};

}  // namespace reef
