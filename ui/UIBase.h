#pragma once
// UIBase: the base of every panel. It owns the panel's root widget panel, fades it in and out on
// real time, keeps the depth order of all panels so that the panel shown last is drawn on top,
// and can stop the game clock while a pausing panel is open. While the panel is enabled it
// listens for key presses: the shown panels' key hooks (OnKey) are asked top panel first until
// one takes the key.
// The UI system calls Init, Show and Hide; panels extend the creation step (Awake), Show / Hide
// and the key hook.
#include <vector>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

struct SDL_KeyboardEvent;

namespace engine {
class Engine;
class UIPanel;
}

namespace reef {

class UIBase : public engine::Behaviour {
  ENGINE_COMPONENT(UIBase)
 public:
  UIBase() = default;
  UIBase(const UIBase& o);
  ~UIBase() override;

  // The creation step: finds the panel widget, sets its depth to 1 and enters it in the list of
  // all panels. A panel extends it to find its child widgets, running this first.
  void Awake() override;
  // Waits one frame.
  virtual engine::Task Init();
  // Brings the panel to the top of the depth order and fades it in over `delay` seconds of real
  // time; a pausing panel then stops the game clock. A panel extends it to prepare its content
  // and awaits UIBase::Show as one of its steps.
  virtual engine::Task Show(float delay);
  // Fades out over `delay` seconds of real time; a pausing panel then restarts the game clock.
  virtual engine::Task Hide(float delay);

  void OnEnable() override;
  void OnDisable() override;

  engine::UIPanel* Panel() const { return panel; }
  bool IsPopup() const { return isPopup; }
  bool OpenPause() const { return openPause; }
  bool AlphaAnimation() const { return alphaAnimation; }

  // The root panel widget of every panel of the current engine created so far, in creation
  // order (until sorted by a Show); a panel that is destroyed leaves it.
  static const std::vector<engine::UIPanel*>& Panels();

  // True when no other shown panel, apart from this panel's own nested ones, is drawn above it.
  bool IsTopPanel() const;

  // Registers the template fields every panel has (isPopup, openPause, alphaAnimation); a
  // derived panel's registration calls it first:
  //   ENGINE_REGISTER_COMPONENT(UIMenu, t) { UIBase::PanelFields(t); t.Field(...); }
  template <typename C>
  static void PanelFields(engine::ComponentFields<C>& t) {
    t.Field("isPopup", &UIBase::isPopup);
    t.Field("openPause", &UIBase::openPause);
    t.Field("alphaAnimation", &UIBase::alphaAnimation);
  }

 protected:
  // The game's own time scale: 0 while the game is paused, 1 otherwise.
  static float GameTimeScale();
  // The key hook: a key press (SDL_KEYDOWN, repeats included) that no one has taken yet, asked of
  // the enabled panels by depth, top first, until one returns true (it took the key).
  virtual bool OnKey(const SDL_KeyboardEvent& key);

  bool isPopup = false;
  bool openPause = false;
  bool alphaAnimation = true;
  engine::UIPanel* panel = nullptr;

 private:
  void RaiseToTop();
  // The panels of this engine whose objects are active and whose components are enabled, top
  // first.
  std::vector<UIBase*> EnabledPanelsTopFirst() const;
  // Tweens the panel's alpha on real time.
  void FadeTo(float alpha, float seconds);
  // The depth list of this panel's engine.
  std::vector<engine::UIPanel*>& PanelList() const;
  engine::Engine* enteredIn_ = nullptr;  // the engine whose depth list holds the panel
  engine::Subscription keys_;  // while enabled: key presses to OnKey
};

}  // namespace reef
