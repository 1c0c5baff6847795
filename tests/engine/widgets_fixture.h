#pragma once
// A small widget scene for the widget tests: an engine, a UIRoot at a given output size, and
// helpers to add panels and widgets and to press, move and release the pointer at interface
// points (sent in output pixels through the engine's input injector).
#include <SDL2/SDL.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/InputInjector.h"
#include "engine/widgets/UIInput.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetSystem.h"

namespace widgets_test {

struct WidgetScene {
  engine::Engine engine;
  engine::UIInput& input = engine.Widgets().Input();
  engine::InputInjector hand{engine};
  engine::UIRoot* root = nullptr;

  explicit WidgetScene(engine::Vector2 screen = {1280, 720}) {
    engine::GameObject* r = engine::GameObject::Create("UI Root");
    root = r->AddComponent<engine::UIRoot>();
    root->SetScreenSize(screen);
  }
  engine::GameObject* Panel(const char* name, int depth, engine::Transform* parent = nullptr) {
    engine::GameObject* o = engine::GameObject::Create(name, parent ? parent : &root->GetTransform());
    o->AddComponent<engine::UIPanel>()->SetDepth(depth);
    return o;
  }
  template <typename W = engine::UIWidget>
  W* Widget(const char* name, engine::Transform& parent, engine::Vector2 pos, engine::Vector2 size, int depth = 0) {
    engine::GameObject* o = engine::GameObject::Create(name, &parent);
    o->GetTransform().SetLocalPosition({pos.x, pos.y, 0});
    W* w = o->AddComponent<W>();
    w->SetSize(size);
    w->SetDepth(depth);
    return w;
  }
  // Interface point (origin at the screen centre, y up) to output pixels.
  engine::Vector2 Pixel(engine::Vector2 ui) const {
    float s = root->Scale();
    engine::Vector2 v = root->VirtualSize();
    return {(ui.x + v.x * 0.5f) * s, root->ScreenSize().y - (ui.y + v.y * 0.5f) * s};
  }
  static SDL_Point At(engine::Vector2 px) { return {static_cast<int>(px.x), static_cast<int>(px.y)}; }
  bool Press(engine::Vector2 ui) { return hand.Press(At(Pixel(ui))); }
  bool Move(engine::Vector2 ui) { return hand.MoveTo(At(Pixel(ui))); }
  bool Release(engine::Vector2 ui) { return hand.Release(At(Pixel(ui))); }
  bool Click(engine::Vector2 ui) {
    bool taken = Press(ui);
    Release(ui);
    return taken;
  }
  void Frame(double dt = 1.0 / 60.0) { engine.Frame(dt); }
};

}  // namespace widgets_test
