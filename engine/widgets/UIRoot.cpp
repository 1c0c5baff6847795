/*
 * Places a tree of widgets on a virtual screen, then draws and hit-tests the result. Layout walks
 * the tree through Visit, which passes position, scale, alpha and clip down in a Context, and then
 * sorts the collected items. Draw goes through that list forwards and HitTest backwards, so what
 * is drawn last is hit first. Both use the raw pointers of the last Layout. Interface y grows
 * upwards, pixel y downwards.
 */
#include "engine/widgets/UIRoot.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/DisplayConfig.h"
#include "engine/widgets/UIDraw.h"
#include "engine/widgets/UIInteractive.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetSystem.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {

namespace {
// Rectangles that don't meet give a zero width or height, never a negative one.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

struct UIRoot::Context {
  Vector2 point;  // the parent's pivot point
  Vector2 scale;  // accumulated scale
  Rect rect;      // the rectangle anchors refer to (nearest widget above, or the screen)
  UIPanel* panel;
  float alpha;
  bool clipped;
  Rect clip;
};

// widgets_ is not copied: the new root is listed only once OnAttach runs for it.
UIRoot::UIRoot(const UIRoot& o)
    : Behaviour(o),
      referenceWidth_(o.referenceWidth_),
      referenceHeight_(o.referenceHeight_),
      portraitWidth_(o.portraitWidth_),
      portraitHeight_(o.portraitHeight_),
      screen_(o.screen_) {}

UIRoot::~UIRoot() {
  // The list holds plain pointers, so a root has to remove itself; one that was never attached has
  // nothing to remove.
  if (widgets_) std::erase(widgets_->roots_, this);
}

void UIRoot::OnAttach() {
  const DisplayConfig d = DisplayConfig::Read();
  screen_ = {static_cast<float>(d.width), static_cast<float>(d.height)};
  widgets_ = &GetEngine().Widgets();
  widgets_->roots_.push_back(this);
}

void UIRoot::SetScreenSize(Vector2 pixels) {
  // At least one pixel per axis keeps Scale above zero, which the conversions divide by.
  screen_ = {std::max(1.0f, pixels.x), std::max(1.0f, pixels.y)};
}

float UIRoot::Scale() const {
  const bool portrait = Portrait();
  const float w = static_cast<float>(portrait ? portraitWidth_ : referenceWidth_);
  const float h = static_cast<float>(portrait ? portraitHeight_ : referenceHeight_);
  // The smaller ratio keeps the whole reference visible. A 1600 × 720 output against 1280 × 720
  // gives min(1.25, 1) = 1, so the virtual size becomes 1600 × 720.
  return std::min(screen_.x / w, screen_.y / h);
}

Vector2 UIRoot::VirtualSize() const { return screen_ / Scale(); }

Vector2 UIRoot::ScreenToUI(Vector2 pixel) const {
  float s = Scale();
  // On a 1920 × 1080 output at scale 1.5, pixel (300, 0) becomes (200, 720), on the top edge.
  return {pixel.x / s, (screen_.y - pixel.y) / s};
}

Vector2 UIRoot::UIToScreen(Vector2 ui) const {
  float s = Scale();
  return {ui.x * s, screen_.y - ui.y * s};
}

void UIRoot::Layout() {
  items_.clear();
  panels_.clear();
  seq_ = 0;
  Vector2 vs = VirtualSize();
  // The walk starts at the screen centre with scale 1; the root's own transform is not applied.
  Context ctx{vs * 0.5f, {1, 1}, {0, 0, vs.x, vs.y}, nullptr, 1.0f, false, {}};
  for (Transform* child : GetTransform().Children()) Visit(child->GetGameObject(), ctx);

  // std::sort does not keep the order of equals, so seq, the order of the walk, settles ties.
  std::sort(panels_.begin(), panels_.end(), [](const PanelEntry& a, const PanelEntry& b) {
    return a.panel->Depth() != b.panel->Depth() ? a.panel->Depth() < b.panel->Depth() : a.seq < b.seq;
  });
  // Rank 0 is for widgets outside every panel; panels follow in depth order.
  for (size_t i = 0; i < panels_.size(); ++i) panels_[i].panel->rank_ = static_cast<int>(i) + 1;
  // Ranks must be set before the items are sorted. They keep each panel's widgets together even
  // when two panels share a depth.
  for (Item& item : items_) item.panelRank = item.panel ? item.panel->rank_ : 0;
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.panelRank != b.panelRank) return a.panelRank < b.panelRank;
    if (a.widget->Depth() != b.widget->Depth()) return a.widget->Depth() < b.widget->Depth();
    return a.seq < b.seq;
  });
}

void UIRoot::Visit(GameObject& object, const Context& parent) {
  // Skips the whole subtree, so nothing below an inactive object is drawn or hit.
  if (!object.ActiveSelf() || object.IsDestroyed()) return;
  Context ctx = parent;
  const Transform& t = object.GetTransform();
  Vector3 lp = t.LocalPosition(), ls = t.LocalScale();
  // An object's own scale affects its size and its children, but not its own offset.
  Vector2 offset{lp.x * parent.scale.x, lp.y * parent.scale.y};
  ctx.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};

  UIPanel* panel = object.GetComponent<UIPanel>();
  // A disabled panel counts as absent: its widgets belong to the panel above.
  if (panel && !panel->Enabled()) panel = nullptr;
  if (panel) {
    ctx.alpha *= panel->alpha_;
    panel->finalAlpha_ = ctx.alpha;
    ctx.panel = panel;
    panels_.push_back({panel, seq_++});
  }

  UIWidget* w = object.GetComponent<UIWidget>();
  if (w && !w->Enabled()) w = nullptr;
  if (w) {
    w->worldScale_ = ctx.scale;  // labels rasterise their text at the size it is drawn
    // PrepareLayout reads worldScale_ and may change size_, so it stands between the two. No
    // renderer is needed for measuring.
    w->PrepareLayout(UIDrawTarget{nullptr, {}, Scale(), screen_.y});
    const Rect& ar = w->anchor_ == UIAnchor::Screen ? Rect{0, 0, VirtualSize().x, VirtualSize().y} : parent.rect;
    Vector2 size = w->size_;
    Vector2 anchorPoint = parent.point;
    if (w->anchor_ != UIAnchor::None) {
      // With x anchors 0 and 1 over an area 1280 wide, scales of 1 and a size.x of -20, the widget
      // becomes 1260 wide.
      Vector2 mn = w->anchorMin_, mx = w->anchorMax_;
      // Stretching axes: the span of the anchors (in this widget's own units) plus the size.
      if (mx.x != mn.x) size.x += ar.width * (mx.x - mn.x) / (parent.scale.x != 0 ? parent.scale.x : 1);
      if (mx.y != mn.y) size.y += ar.height * (mx.y - mn.y) / (parent.scale.y != 0 ? parent.scale.y : 1);
      anchorPoint = {ar.x + ar.width * Lerp(mn.x, mx.x, w->pivot_.x), ar.y + ar.height * Lerp(mn.y, mx.y, w->pivot_.y)};
    }
    Vector2 p = anchorPoint + offset;
    Vector2 worldSize{size.x * ctx.scale.x, size.y * ctx.scale.y};
    // The pivot lands on p: a 200-wide widget with pivot 0.5 at x 640 starts at 540.
    w->rect_ = {p.x - w->pivot_.x * worldSize.x, p.y - w->pivot_.y * worldSize.y, worldSize.x, worldSize.y};
    // Children inherit this alpha too: a panel at 0.5 and a widget at 0.8 give 0.4 for the widget
    // and everything below it.
    ctx.alpha *= w->color_.a;
    w->finalAlpha_ = ctx.alpha;
    w->panel_ = ctx.panel;
    w->laidOut_ = true;
    ctx.point = p;
    ctx.rect = w->rect_;
  } else {
    // Without a widget the object only shifts the inherited anchor rectangle; its size stays.
    ctx.point = parent.point + offset;
    ctx.rect.x += offset.x;
    ctx.rect.y += offset.y;
  }

  // Handled after the widget because the clip is centred on this object's final point.
  if (panel) {
    if (panel->clipping_) {
      Rect c = panel->clipRect_;
      Rect own{ctx.point.x + c.x * ctx.scale.x - c.width * ctx.scale.x * 0.5f,
               ctx.point.y + c.y * ctx.scale.y - c.height * ctx.scale.y * 0.5f, c.width * ctx.scale.x,
               c.height * ctx.scale.y};
      // A nested clip can only narrow the one above; a panel that doesn't clip still passes that
      // one on.
      ctx.clip = ctx.clipped ? Intersect(ctx.clip, own) : own;
      ctx.clipped = true;
    }
    panel->hasClip_ = ctx.clipped;
    panel->worldClip_ = ctx.clip;
    if (ctx.clipped) {
      float s = Scale();
      // Rounds outwards so partly covered edge pixels stay. At scale 1.5 on a height of 1080, a
      // clip from y 101 to 201 covers rows 778.5 to 928.5, widened to 778 to 929.
      int x0 = static_cast<int>(std::floor(ctx.clip.x * s));
      int x1 = static_cast<int>(std::ceil((ctx.clip.x + ctx.clip.width) * s));
      int y0 = static_cast<int>(std::floor(screen_.y - (ctx.clip.y + ctx.clip.height) * s));
      int y1 = static_cast<int>(std::ceil(screen_.y - ctx.clip.y * s));
      panel->pixelClip_ = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
  }
  // Added before the children, so at equal depth within a panel a child is drawn over its parent.
  if (w) items_.push_back({w, ctx.panel, 0, seq_++});

  for (Transform* child : t.Children()) Visit(child->GetGameObject(), ctx);
}

void UIRoot::Draw(UIBatch& batch, const UIDrawTarget& target) {
  batch.Begin(target);
  for (const Item& item : items_) {
    const SDL_Rect* clip = item.panel ? item.panel->PixelClip() : nullptr;
    // A null clip means no limit, while an empty one hides the widget.
    if (clip && (clip->w <= 0 || clip->h <= 0)) continue;
    item.widget->Fill(batch, target, clip);
  }
  batch.Flush();
}

UIWidget* UIRoot::HitTest(Vector2 point, bool interactiveOnly) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    UIWidget* w = it->widget;
    if (!w->WorldRect().Contains(point)) continue;
    if (it->panel && it->panel->HasClip() && !it->panel->WorldClip().Contains(point)) continue;
    // The object may have been switched off since the last layout.
    if (!w->GetGameObject().ActiveInHierarchy()) continue;
    if (interactiveOnly) {
      bool interactive = false;
      for (auto& c : w->GetGameObject().Components())
        if (auto* i = dynamic_cast<UIInteractive*>(c.get()); i && !c->IsDestroyed() && i->IsInteractive()) {
          interactive = true;
          break;
        }
      if (!interactive) continue;
    }
    return w;
  }
  return nullptr;
}

// The setters raise values below 1 to 1, so Scale never divides by zero.
ENGINE_REGISTER_COMPONENT(UIRoot, t) {
  t.Property("referenceWidth", &UIRoot::ReferenceWidth, &UIRoot::SetReferenceWidth);
  t.Property("referenceHeight", &UIRoot::ReferenceHeight, &UIRoot::SetReferenceHeight);
  t.Property("portraitReferenceWidth", &UIRoot::PortraitReferenceWidth, &UIRoot::SetPortraitReferenceWidth);
  t.Property("portraitReferenceHeight", &UIRoot::PortraitReferenceHeight, &UIRoot::SetPortraitReferenceHeight);
}

}  // namespace engine
