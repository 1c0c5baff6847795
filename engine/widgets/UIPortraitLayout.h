#pragma once
// UIPortraitLayout: where a widget stands when its interface root's output is portrait (taller
// than wide): another local position and, optionally, another size, anchors and font size (of a
// label on the same object). The landscape
// values are the widget's own (from its template); a clipping panel on the same object clips to
// the portrait size too; the component switches between the two sets
// whenever the orientation changes, before the frame is laid out. Panel templates put it on the
// widgets that need another place on a phone held upright.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class UIRoot;
class UIWidget;

class UIPortraitLayout : public Behaviour {
  ENGINE_COMPONENT(UIPortraitLayout)
 public:
  Vector3 position{};        // local position in portrait
  Vector2 size{};            // (0, 0): the widget keeps its size
  bool anchors = false;      // with anchorMin / anchorMax below
  Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  int fontSize = 0;          // 0: the label keeps its font size

  void OnEnable() override { Apply(); }
  void LateUpdate() override { Apply(); }
  // Takes the set of the current orientation (nothing when it is the one already applied).
  void Apply();
  bool PortraitApplied() const { return applied_ == 1; }

 private:
  struct Set {
    Vector3 position;
    Vector2 size, anchorMin, anchorMax;
    Rect clip;
    int fontSize;
  };
  void Take(const Set& s, UIWidget* w);
  int applied_ = 0;  // 0 landscape (the template's own), 1 portrait
  bool saved_ = false;
  Set landscape_{};
};

}  // namespace engine
