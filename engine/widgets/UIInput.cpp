/*
 * Follows one pointer at a time from press to release and calls the interactive components of the
 * widget it hits. OnEvent decides which device owns the pointer and converts its position to
 * window coordinates. Press fixes the widget, its root and the drag target, Move and Release then
 * work with those, and Hover runs only while nothing is held. Since raw pointers are held between
 * events, widgets and components that go must be reported through Forget, which clears them in
 * every live router.
 */
#include "engine/widgets/UIInput.h"

#include <SDL2/SDL.h>

#include "engine/widgets/UIInteractive.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UIWidget.h"

namespace engine {

UIInteractive::~UIInteractive() { UIInput::Forget(this); }

namespace {
// Routers alive now: a widget that goes is forgotten by each (it may have been pressed).
std::vector<UIInput*>& LiveInputs() {
  static std::vector<UIInput*> live;
  return live;
}
}  // namespace

// Keeps a reference to the root list, so it sees roots come and go, and the list must outlive the
// router.
UIInput::UIInput(PlatformEvents& events, const std::vector<UIRoot*>& roots) : roots_(roots) {
  listening_ = events.WidgetStage().Connect([this](PlatformEvent& e) { OnEvent(e); });
  LiveInputs().push_back(this);
}

UIInput::~UIInput() { std::erase(LiveInputs(), this); }

// The root and the pointer's owner stay set, so a drag target above the lost widget still gets
// moves until the release.
void UIInput::Forget(const UIWidget* widget) {
  for (UIInput* in : LiveInputs()) {
    if (in->pressed_ == widget) in->pressed_ = nullptr;
    if (in->hovered_ == widget) in->hovered_ = nullptr;
  }
}

void UIInput::Forget(const UIInteractive* component) {
  for (UIInput* in : LiveInputs())
    if (in->dragTarget_ == component) in->dragTarget_ = nullptr;
}

namespace {
// The window's size in points, or nothing when the event names no window (headless).
bool WindowSize(std::uint32_t windowId, Vector2& out) {
  SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
  if (!w) return false;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  if (ww <= 0 || wh <= 0) return false;
  out = {static_cast<float>(ww), static_cast<float>(wh)};
  return true;
}
}  // namespace

// In a window 800 points wide with an output of 1600 pixels, x 400 becomes 800.
Vector2 UIInput::ToPixels(Vector2 window, std::uint32_t windowId, const UIRoot& root) const {
  Vector2 size;
  if (!WindowSize(windowId, size)) return window;  // headless: events are in output pixels
  Vector2 screen = root.ScreenSize();
  return {window.x * screen.x / size.x, window.y * screen.y / size.y};
}

UIWidget* UIInput::HitAt(Vector2 window, std::uint32_t windowId, Vector2* uiPoint, UIRoot** rootOut) {
  const auto& roots = roots_;
  // Goes from the last root to the first and stops at the first hit, so later roots lie on top.
  // The outputs are written only on a hit.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    UIRoot* root = *it;
    if (!root->GetGameObject().ActiveInHierarchy() || !root->Enabled()) continue;
    // A fresh layout: objects may have moved or gone since the last frame was drawn.
    root->Layout();
    Vector2 p = root->ScreenToUI(ToPixels(window, windowId, *root));
    if (UIWidget* w = root->HitTest(p)) {
      if (uiPoint) *uiPoint = p;
      if (rootOut) *rootOut = root;
      return w;
    }
  }
  return nullptr;
}

void UIInput::Interactives(UIWidget* widget, std::vector<UIInteractive*>& out) const {
  out.clear();
  if (!widget) return;
  for (auto& c : widget->GetGameObject().Components())
    if (auto* i = dynamic_cast<UIInteractive*>(c.get()); i && !c->IsDestroyed() && i->IsInteractive()) out.push_back(i);
}

// Returns false with no state changed when nothing is hit, so the caller leaves the event
// unhandled for others.
bool UIInput::Press(Vector2 window, std::uint32_t windowId) {
  Vector2 p;
  UIRoot* root = nullptr;
  UIWidget* hit = HitAt(window, windowId, &p, &root);
  if (!hit) return false;
  pressed_ = hit;
  pressedRoot_ = root;
  lastPoint_ = p;
  travelled_ = {};
  dragging_ = false;
  dragTarget_ = nullptr;
  std::vector<UIInteractive*> list;
  Interactives(hit, list);
  // The first component of the object that wants drags gets them, before any parent is asked.
  for (UIInteractive* i : list)
    if (i->WantsDrag()) {
      dragTarget_ = i;
      break;
    }
  // Drags that the pressed object does not take go to the nearest dragging component above it.
  for (Transform* t = hit->GetTransform().Parent(); !dragTarget_ && t; t = t->Parent()) {
    for (auto& c : t->GetGameObject().Components())
      if (auto* i = dynamic_cast<UIInteractive*>(c.get()); i && !c->IsDestroyed() && i->WantsDrag()) {
        dragTarget_ = i;
        break;
      }
    // Checked after the object's components, so the root's own may still take the drag but nothing
    // above it can.
    if (t->GetGameObject().GetComponent<UIRoot>()) break;
  }
  // Called last, when the press state is complete, so handlers can read it and Forget can clear
  // it.
  for (UIInteractive* i : list) i->OnPointerPress(true, p);
  return true;
}

void UIInput::Move(Vector2 window, std::uint32_t windowId) {
  if (!pressedRoot_) return;
  // Uses the root of the press even when the pointer has moved over another, which keeps the
  // deltas in one coordinate system.
  Vector2 p = pressedRoot_->ScreenToUI(ToPixels(window, windowId, *pressedRoot_));
  Vector2 delta = p - lastPoint_;
  lastPoint_ = p;
  // Adds up the path, not the distance from the start: 5 units right and 5 back make 10, more than
  // the slop of 8, and so a drag.
  travelled_ += {std::fabs(delta.x), std::fabs(delta.y)};
  if (!dragging_ && travelled_.Length() > kClickSlop) dragging_ = true;
  // The target gets movement from the first unit on; the slop only decides whether the release
  // still counts as a click.
  if (dragTarget_ && (delta.x != 0 || delta.y != 0)) dragTarget_->OnPointerDrag(delta, p);
}

void UIInput::Release(Vector2 window, std::uint32_t windowId) {
  Vector2 p = pressedRoot_ ? pressedRoot_->ScreenToUI(ToPixels(window, windowId, *pressedRoot_)) : lastPoint_;
  // The state is copied and cleared before any handler runs, so handlers already see the router as
  // released.
  UIWidget* pressed = pressed_;
  UIInteractive* dragTarget = dragTarget_;
  bool dragged = dragging_;
  pressed_ = nullptr;
  pressedRoot_ = nullptr;
  dragTarget_ = nullptr;
  dragging_ = false;
  std::vector<UIInteractive*> list;
  Interactives(pressed, list);
  for (UIInteractive* i : list) i->OnPointerPress(false, p);
  if (pressed && !dragged) {
    Vector2 ignored;
    // Hit-tests again after the release handlers, as they may have moved or hidden things. Letting
    // go over another widget gives no click.
    if (HitAt(window, windowId, &ignored, nullptr) == pressed) {
      // Collected anew, because a release handler may have disabled or removed components.
      Interactives(pressed, list);
      for (UIInteractive* i : list) i->OnPointerClick();
    }
  }
  // Sent to the press's drag target even when the pointer never moved.
  if (dragTarget) dragTarget->OnPointerDragEnd();
}

void UIInput::Hover(Vector2 window, std::uint32_t windowId) {
  UIWidget* hit = HitAt(window, windowId, nullptr, nullptr);
  // Nothing is sent while the pointer stays on one widget. On a change the old widget hears of the
  // leaving before the new one hears of the entering.
  if (hit == hovered_) return;
  std::vector<UIInteractive*> list;
  Interactives(hovered_, list);
  for (UIInteractive* i : list) i->OnPointerHover(false);
  hovered_ = hit;
  Interactives(hit, list);
  for (UIInteractive* i : list) i->OnPointerHover(true);
}

void UIInput::OnEvent(PlatformEvent& pe) {
  const SDL_Event& e = pe.sdl;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Mouse events that SDL makes from touches are skipped, since the finger events below cover
      // them. A press that someone else has handled is left alone.
      if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID || pe.handled) break;
      if (pointer_ == Pointer::None && Press({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, e.button.windowID)) {
        pointer_ = Pointer::Mouse;
        pe.handled = true;
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      // Motion belongs to the drag while the mouse holds the pointer, and hovering stops until the
      // release. While a finger holds it, mouse motion is ignored.
      if (pointer_ == Pointer::Mouse) {
        Move({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, e.motion.windowID);
        pe.handled = true;
      } else if (pointer_ == Pointer::None) {
        Hover({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, e.motion.windowID);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || pointer_ != Pointer::Mouse) break;
      // Freed before Release runs its handlers, so the router is ready for a new press.
      pointer_ = Pointer::None;
      Release({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, e.button.windowID);
      pe.handled = true;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The reverse case: touches that SDL makes from the mouse are skipped, so one click is not
      // routed twice.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // Finger positions are fractions of the window.
      Vector2 size;
      std::uint32_t windowId = e.tfinger.windowID;
      // Without a window the fractions are scaled by the last root's screen, and id 0 makes
      // ToPixels pass the result through unchanged. In an 800 × 600 window, (0.5, 0.25) becomes
      // (400, 150).
      if (!WindowSize(windowId, size)) {
        const auto& roots = roots_;
        size = roots.empty() ? Vector2{1, 1} : roots.back()->ScreenSize();
        windowId = 0;
      }
      Vector2 window{e.tfinger.x * size.x, e.tfinger.y * size.y};
      if (e.type == SDL_FINGERDOWN) {
        if (pointer_ == Pointer::None && !pe.handled && Press(window, windowId)) {
          pointer_ = Pointer::Finger;
          finger_ = e.tfinger.fingerId;
          pe.handled = true;
        }
      } else if (pointer_ == Pointer::Finger && e.tfinger.fingerId == finger_) {
        if (e.type == SDL_FINGERMOTION) {
          Move(window, windowId);
        } else {
          pointer_ = Pointer::None;
          Release(window, windowId);
        }
        pe.handled = true;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace engine
