/*
 * Checks how a widget tree turns into rectangles, inherited alpha, draw order and hit results,
 * using the shared widget scene and no render device. Each test builds panels and widgets, then
 * runs a layout pass, either directly on the root or through an engine frame, before reading
 * results. Changes to depth, activity or screen size are likewise followed by another pass before
 * the next check. Expected positions are in interface units with the origin at the bottom left,
 * while widgets are placed relative to the screen centre unless anchored.
 */
#include <gtest/gtest.h>

#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIPortraitLayout.h"
#include "engine/widgets/UISprite.h"
#include "tests/engine/widgets_fixture.h"

namespace {

using engine::Rect;
using engine::UIAnchor;
using engine::Vector2;
using widgets_test::WidgetScene;

TEST(WidgetLayout, AnchorsFollowTheScreenEdgesAtEveryAspectRatio) {
  // The virtual size is the screen divided by the smaller of width / 1280 and height / 720. For
  // 1024 by 768 that is 0.8, giving 1280 by 960; for 2560 by 1080 it is 1.5, giving about 1706.7
  // by 720.
  struct Case {
    Vector2 screen;
    Vector2 virtualSize;
  } cases[] = {{{1280, 720}, {1280, 720}}, {{1024, 768}, {1280, 960}}, {{2560, 1080}, {2560 / 1.5f, 720}}};
  for (const Case& c : cases) {
    WidgetScene s(c.screen);
    EXPECT_NEAR(s.root->VirtualSize().x, c.virtualSize.x, 0.01f);
    EXPECT_NEAR(s.root->VirtualSize().y, c.virtualSize.y, 0.01f);
    engine::GameObject* panel = s.Panel("Panel", 1);
    // Top-right corner, 10 units in; a bar stretched along the bottom; a centred box.
    auto* corner = s.Widget("Corner", panel->GetTransform(), {-10, -10}, {100, 50});
    // With anchors and pivot all at (1, 1), the position offsets the widget's own top-right
    // corner. Its left edge is then 10 + 100 = 110 units in from the right, and its bottom edge 10
    // + 50 = 60 down from the top.
    corner->SetAnchorTarget(UIAnchor::Screen);
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    corner->SetPivot({1, 1});
    // Between stretched anchors the width is added to the anchor span, so -20 means 20 units
    // narrower than the parent. The centred pivot splits that into 10 on each side: 1260 wide,
    // starting at x = 10, when the screen is 1280.
    auto* bar = s.Widget("Bar", panel->GetTransform(), {0, 0}, {-20, 40});
    bar->SetAnchorTarget(UIAnchor::Parent);
    bar->SetAnchorMin({0, 0});
    bar->SetAnchorMax({1, 0});
    bar->SetPivot({0.5f, 0});
    auto* box = s.Widget("Box", panel->GetTransform(), {0, 0}, {200, 100});
    auto* child = s.Widget("Child", box->GetTransform(), {0, 0}, {50, 20});
    child->SetAnchorTarget(UIAnchor::Parent);
    child->SetAnchorMin({0, 1});
    child->SetAnchorMax({0, 1});
    child->SetPivot({0, 1});
    s.root->Layout();
    Vector2 v = c.virtualSize;
    EXPECT_NEAR(corner->WorldRect().x, v.x - 110, 0.01f) << c.screen.x;
    EXPECT_NEAR(corner->WorldRect().y, v.y - 60, 0.01f);
    EXPECT_NEAR(bar->WorldRect().x, 10, 0.01f);
    EXPECT_NEAR(bar->WorldRect().width, v.x - 20, 0.01f);
    EXPECT_NEAR(bar->WorldRect().y, 0, 0.01f);
    EXPECT_NEAR(box->WorldRect().x, v.x / 2 - 100, 0.01f);
    // The child sits in the box's top-left corner, wherever the box is.
    EXPECT_NEAR(child->WorldRect().x, box->WorldRect().x, 0.01f);
    // y runs upward and a rect's y is its bottom edge, so the top edges are compared by adding
    // each height.
    EXPECT_NEAR(child->WorldRect().y + 20, box->WorldRect().y + 100, 0.01f);
  }
}

// A phone held upright takes the portrait reference (960 wide), so text keeps three quarters of
// its size at 720 pixels wide instead of about half; widgets with a portrait layout move there and
// back when the output turns.
TEST(WidgetLayout, APortraitOutputTakesThePortraitReferenceAndLayouts) {
  // In portrait the scale is width / 960: 720 gives 0.75 and 1080 gives 1.125. At the smallest
  // scale here, a 24-unit caption is 18 pixels.
  struct Case {
    Vector2 screen;
    float scale;
    bool portrait;
  } cases[] = {{{720, 1280}, 0.75f, true}, {{1080, 2340}, 1.125f, true}, {{1280, 720}, 1.0f, false}};
  for (const Case& c : cases) {
    WidgetScene s(c.screen);
    EXPECT_NEAR(s.root->Scale(), c.scale, 1e-4f) << c.screen.x;
    EXPECT_GE(24 * s.root->Scale(), 14.0f) << "a 24-unit caption stays legible";
  }
  WidgetScene s({1280, 720});
  engine::GameObject* panel = s.Panel("Panel", 1);
  auto* start = s.Widget("Start", panel->GetTransform(), {0, -150}, {340, 100});
  auto* layout = start->GetGameObject().AddComponent<engine::UIPortraitLayout>();
  layout->position = {0, -430, 0};
  layout->size = {300, 90};
  // One scene is turned through both portrait sizes and then landscape, so the last case proves
  // that the original y of -150 and width of 340 come back.
  for (const Case& c : cases) {
    s.root->SetScreenSize(c.screen);
    s.engine.Frame(1.0 / 60);  // the layout follows before the frame is drawn
    EXPECT_EQ(layout->PortraitApplied(), c.portrait) << c.screen.x;
    EXPECT_EQ(start->GetTransform().LocalPosition().y, c.portrait ? -430.0f : -150.0f);
    EXPECT_EQ(start->Size().x, c.portrait ? 300.0f : 340.0f);
  }
}

TEST(WidgetLayout, ScaleAndAlphaPassDownTheTree) {
  WidgetScene s;
  engine::GameObject* panel = s.Panel("Panel", 1);
  panel->GetComponent<engine::UIPanel>()->SetAlpha(0.5f);
  auto* parent = s.Widget("Parent", panel->GetTransform(), {100, 0}, {100, 100});
  parent->GetTransform().SetLocalScale({2, 2, 1});
  parent->SetAlpha(0.5f);
  auto* child = s.Widget("Child", parent->GetTransform(), {10, 0}, {10, 10});
  s.root->Layout();
  EXPECT_FLOAT_EQ(child->WorldRect().width, 20);
  // The child is 10 * 2 = 20 wide, so x + 10 is its centre: 640 for the screen centre, 100 for the
  // parent, and the child's offset of 10 doubled to 20.
  EXPECT_FLOAT_EQ(child->WorldRect().x + 10, 640 + 100 + 20);  // offset scaled by the parent
  // Panel and parent alphas multiply: 0.5 * 0.5 = 0.25, with the child's own alpha left as
  // created.
  EXPECT_FLOAT_EQ(child->FinalAlpha(), 0.25f);
  EXPECT_EQ(child->Panel(), panel->GetComponent<engine::UIPanel>());
}

TEST(WidgetLayout, DrawsPanelsByDepthThenWidgetsByDepth) {
  WidgetScene s;
  engine::GameObject* top = s.Panel("Top", 5);
  engine::GameObject* bottom = s.Panel("Bottom", 2);
  auto* a = s.Widget("A", top->GetTransform(), {}, {10, 10}, 0);
  auto* b = s.Widget("B", bottom->GetTransform(), {}, {10, 10}, 9);
  auto* c = s.Widget("C", bottom->GetTransform(), {}, {10, 10}, -1);
  // A nested panel is sorted by its own depth and not drawn with its parent panel: 3 falls between
  // Bottom at 2 and Top at 5. The depth of 100 on D counts only inside Nested.
  engine::GameObject* nested = s.Panel("Nested", 3, &top->GetTransform());
  auto* d = s.Widget("D", nested->GetTransform(), {}, {10, 10}, 100);
  auto* hidden = s.Widget("Hidden", bottom->GetTransform(), {}, {10, 10}, 50);
  hidden->GetGameObject().SetActive(false);
  s.root->Layout();
  std::vector<engine::UIWidget*> order;
  for (const auto& item : s.root->DrawOrder()) order.push_back(item.widget);
  // Bottom comes first with C (-1) before B (9), then D, then A. The inactive widget is left out
  // altogether.
  EXPECT_EQ(order, (std::vector<engine::UIWidget*>{c, b, d, a}));
  // Renumbering the panels changes the order at the next layout.
  top->GetComponent<engine::UIPanel>()->SetDepth(1);
  s.root->Layout();
  order.clear();
  for (const auto& item : s.root->DrawOrder()) order.push_back(item.widget);
  EXPECT_EQ(order, (std::vector<engine::UIWidget*>{a, c, b, d}));
}

TEST(WidgetLayout, HitTestTakesTheTopInteractiveWidgetInsideItsPanelClip) {
  WidgetScene s;
  engine::GameObject* back = s.Panel("Back", 1);
  engine::GameObject* front = s.Panel("Front", 2);
  auto* under = s.Widget("Under", back->GetTransform(), {0, 0}, {400, 400}, 10);
  // Having a button is what makes a widget count in the default hit test.
  under->GetGameObject().AddComponent<engine::UIButton>();
  // Above it: a plain picture (not interactive) and a clipped panel whose button pokes out.
  s.Widget<engine::UISprite>("Picture", front->GetTransform(), {0, 0}, {100, 100});
  engine::GameObject* clipped = s.Panel("Clipped", 3);
  clipped->GetComponent<engine::UIPanel>()->SetClipping(true);
  clipped->GetComponent<engine::UIPanel>()->SetClipRect({0, 0, 100, 100});
  auto* wide = s.Widget("Wide", clipped->GetTransform(), {0, 0}, {300, 40});
  wide->GetGameObject().AddComponent<engine::UIButton>();
  s.root->Layout();
  Vector2 c = s.root->VirtualSize() * 0.5f;
  EXPECT_EQ(s.root->HitTest(c), wide);                  // top-most interactive
  // Wide reaches 150 units to each side of the centre, so this point is inside the widget and only
  // the clip excludes it. Under reaches 200 and takes the hit.
  EXPECT_EQ(s.root->HitTest(c + Vector2{120, 0}), under);  // outside the clip: falls through
  EXPECT_EQ(s.root->HitTest(c + Vector2{0, 30}), under);   // the picture does not take presses
  // Passing false lets widgets without interaction count too. At 30 units up the point is above
  // Wide, which reaches only 20, but inside Picture, which reaches 50.
  EXPECT_EQ(s.root->HitTest(c + Vector2{0, 30}, false)->GetGameObject().Name(), "Picture");
  EXPECT_EQ(s.root->HitTest(c + Vector2{300, 0}), nullptr);
  front->GetComponent<engine::UIPanel>()->SetDepth(0);  // below Back now
  // With the clipped panel inactive, its button no longer takes hits, and the centre falls to
  // Under.
  clipped->SetActive(false);
  s.root->Layout();
  EXPECT_EQ(s.root->HitTest(c), under);
}

}  // namespace
