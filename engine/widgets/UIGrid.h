#pragma once
// UIGrid: lays its children out in cells (in a row or a column, wrapping after maxPerLine), in
// child order; inactive children are skipped. Reposition() applies the layout; AddChild makes a
// child from a scene object or a template.
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {

class Template;

enum class UIGridArrangement { Horizontal, Vertical };

class UIGrid : public Behaviour {
  ENGINE_COMPONENT(UIGrid)
 public:
  float cellWidth = 200;
  float cellHeight = 200;
  UIGridArrangement arrangement = UIGridArrangement::Horizontal;
  int maxPerLine = 0;  // 0: one line
  bool hideInactive = true;

  void Reposition();
  GameObject* AddChild(const GameObject& original);
  GameObject* AddChild(const Template& tpl);
  // The children the layout uses, in order.
  void GetChildList(std::vector<Transform*>& out) const;

  void Start() override { Reposition(); }
};

}  // namespace engine
