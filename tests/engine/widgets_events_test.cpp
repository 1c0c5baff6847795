/*
 * Sends presses, moves and releases to toggles, sliders, a centring scroll view and an event
 * listener, and checks which callbacks fire and in what order. Tests build a fresh scene,
 * subscribe callbacks that append short strings to a log, then compare the log with the expected
 * sequence. Pointer positions are interface units from the screen centre. Spring motion advances
 * only as the test runs frames, so the test controls when a movement can end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/UICenterOnChild.h"
#include "engine/widgets/UIEventListener.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UIScrollView.h"
#include "engine/widgets/UISlider.h"
#include "engine/widgets/UIToggle.h"
#include "tests/engine/widgets_fixture.h"

namespace {

using engine::Vector2;
using widgets_test::WidgetScene;

TEST(WidgetEvents, ToggleNotifiesEachChangeWithItselfAsCurrent) {
  WidgetScene s;
  engine::GameObject* panel = s.Panel("Panel", 1);
  auto* w = s.Widget("Music", panel->GetTransform(), {0, 0}, {50, 50});
  auto* toggle = w->GetGameObject().AddComponent<engine::UIToggle>();
  std::vector<std::string> log;
  toggle->onChange.Subscribe([&] {
    // Current() is read inside the callback because it is null again once the notification is
    // over, as the last check shows.
    log.push_back(engine::UIToggle::Current() == toggle ? (toggle->Value() ? "on" : "off") : "no current");
  });
  EXPECT_TRUE(s.Click({0, 0}));   // press taken by the toggle
  EXPECT_TRUE(s.Click({10, 10}));
  toggle->Set(false);             // no change: no notification
  toggle->Set(true, false);       // silent
  EXPECT_FALSE(s.Click({200, 0}));  // nothing there: left for the drag recognizer
  // The toggle starts off, so the two clicks log "on" and "off". Neither Set call adds an entry.
  EXPECT_EQ(log, (std::vector<std::string>{"on", "off"}));
  EXPECT_EQ(engine::UIToggle::Current(), nullptr);
}

TEST(WidgetEvents, SliderChangesWhileDraggedAndReportsTheRelease) {
  WidgetScene s;
  engine::GameObject* panel = s.Panel("Panel", 1);
  auto* w = s.Widget("Control", panel->GetTransform(), {0, 0}, {200, 40});
  auto* slider = w->GetGameObject().AddComponent<engine::UISlider>();
  // The value is set before subscribing, so the log holds only changes caused by the pointer.
  slider->SetValue(0);
  std::vector<std::string> log;
  // Adding 0.5 before the cast rounds to the nearest percent; truncation alone could turn 0.7499
  // into 74.
  slider->onChange.Subscribe([&] { log.push_back("change " + std::to_string(static_cast<int>(slider->Value() * 100 + 0.5f))); });
  slider->onDragFinished.Subscribe([&] { log.push_back("finished"); });
  // The slider spans -100 to 100, so the press gives (-50 + 100) / 200 = 0.25. The press alone
  // already changes the value.
  EXPECT_TRUE(s.Press({-50, 0}));  // a quarter along
  EXPECT_TRUE(s.Move({50, 5}));
  // The pointer has left the widget, yet the slider still follows it: 250 / 200 = 1.25 is limited
  // to 1.
  EXPECT_TRUE(s.Move({150, 5}));  // past the end: clamped
  EXPECT_EQ(log, (std::vector<std::string>{"change 25", "change 75", "change 100"}));
  s.Release({150, 5});
  EXPECT_EQ(log.back(), "finished");
  EXPECT_EQ(log.size(), 4u);
}

// A carousel of five cells 100 apart under a clipped scroll view.
struct Carousel {
  explicit Carousel(WidgetScene& s) {
    engine::GameObject* panel = s.Panel("Store", 1);
    auto* area = s.Widget("Carousel", panel->GetTransform(), {0, 0}, {500, 120});
    auto* clip = area->GetGameObject().AddComponent<engine::UIPanel>();
    clip->SetDepth(2);
    clip->SetClipping(true);
    clip->SetClipRect({0, 0, 500, 120});
    scroll = area->GetGameObject().AddComponent<engine::UIScrollView>();
    engine::GameObject* grid = engine::GameObject::Create("Grid", &area->GetTransform());
    auto* g = grid->AddComponent<engine::UIGrid>();
    g->cellWidth = 100;
    for (int i = 0; i < 5; ++i) s.Widget(("Item" + std::to_string(i)).c_str(), grid->GetTransform(), {}, {80, 80});
    // The items are all created at the origin, so the grid can space them only after the loop has
    // added them.
    g->Reposition();
    centre = grid->AddComponent<engine::UICenterOnChild>();
    // Both callbacks capture this, so a Carousel must stay at its address while they can still
    // fire; don't copy or move it.
    centre->onCenter.Subscribe([this](engine::GameObject* o) { log.push_back("center " + o->Name()); });
    centre->onFinished.Subscribe([this] { log.push_back("finished"); });
    content = &grid->GetTransform();
  }
  engine::UIScrollView* scroll;
  engine::UICenterOnChild* centre;
  // The grid's transform, which scrolling moves. Item i is centred when its local x is -100 * i,
  // for example -200 for Item2.
  engine::Transform* content;
  std::vector<std::string> log;
};

TEST(WidgetEvents, CenterOnRaisesCentringAtOnceAndFinishedWhenTheSpringRests) {
  WidgetScene s;
  Carousel c(s);
  s.Frame();
  c.centre->CenterOn(c.content->GetChild(3));
  // No frame has run since CenterOn, so the entry must come from the call itself.
  EXPECT_EQ(c.log, (std::vector<std::string>{"center Item3"}));
  s.Frame();
  c.centre->CenterOn(c.content->GetChild(2));  // retargeted while moving: centring again
  int frames = 0;
  // The cap of 600 frames, ten seconds of scene time, makes a spring that never rests fail the
  // checks below instead of hanging the test.
  while (c.centre->IsMoving() && frames < 600) {
    s.Frame();
    ++frames;
  }
  // Item3 has no "finished" entry because its movement was replaced before it came to rest.
  EXPECT_EQ(c.log, (std::vector<std::string>{"center Item3", "center Item2", "finished"}));
  EXPECT_FLOAT_EQ(c.content->LocalPosition().x, -200);
  EXPECT_GT(frames, 5);  // a spring, not a jump
}

TEST(WidgetEvents, DragScrollsAndReleaseSnapsToTheNearestChild) {
  WidgetScene s;
  Carousel c(s);
  s.Frame();
  // The press lands on an item (not interactive) inside the drag area: the scroll view takes it.
  EXPECT_TRUE(s.Press({0, 0}));
  // Thirteen steps of 10 units drag the content to -130. Running a frame after each step gives
  // centring a chance to start too early, which the empty log rules out.
  for (int i = 1; i <= 13; ++i) {
    s.Move({-10.0f * static_cast<float>(i), 0});
    EXPECT_TRUE(c.scroll->IsDragging());
    s.Frame();
  }
  EXPECT_FLOAT_EQ(c.content->LocalPosition().x, -130);
  EXPECT_TRUE(c.log.empty());  // no centring while dragging
  s.Release({-130, 0});
  EXPECT_FALSE(c.scroll->IsDragging());
  ASSERT_EQ(c.log.size(), 1u);
  // From -130, Item1 at -100 is 30 away and Item2 at -200 is 70 away, so Item1 wins.
  EXPECT_EQ(c.log[0], "center Item1");
  for (int i = 0; i < 600 && c.centre->IsMoving(); ++i) s.Frame();
  EXPECT_EQ(c.log.back(), "finished");
  EXPECT_FLOAT_EQ(c.content->LocalPosition().x, -100);

  c.scroll->SetEnabled(false);  // a disabled scroll view keeps the press but does not move
  EXPECT_TRUE(s.Press({0, 0}));
  s.Move({-60, 0});
  s.Release({-60, 0});
  EXPECT_FLOAT_EQ(c.content->LocalPosition().x, -100);
}

TEST(WidgetEvents, ListenerGetsPressDragAndClickInOrder) {
  WidgetScene s;
  engine::GameObject* panel = s.Panel("Panel", 1);
  auto* w = s.Widget("DragArea", panel->GetTransform(), {0, 0}, {200, 200});
  auto* l = engine::UIEventListener::Get(w->GetGameObject());
  // A second Get returns the existing listener, so separate callers share one set of events.
  EXPECT_EQ(engine::UIEventListener::Get(w->GetGameObject()), l);
  std::vector<std::string> log;
  l->onPress.Subscribe([&](engine::GameObject*, bool down) { log.push_back(down ? "press" : "release"); });
  l->onClick.Subscribe([&](engine::GameObject* o) { log.push_back("click " + o->Name()); });
  s.Click({5, 5});
  l->onDrag.Subscribe([&](engine::GameObject*, Vector2 d) { log.push_back("drag " + std::to_string(static_cast<int>(d.x)) + "," + std::to_string(static_cast<int>(d.y))); });
  s.Press({0, 0});
  s.Move({30, 20});  // y up in interface units
  s.Release({30, 20});
  // The first gesture ends where it began and yields a click; the second moves and ends with a
  // release only. Its upward move lowers the pixel y from 360 to 340, but the listener reports
  // +20.
  EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "click DragArea", "press", "drag 30,20", "release"}));
}

}  // namespace
