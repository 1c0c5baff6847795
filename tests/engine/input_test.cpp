/*
 * Feeds hand-made SDL events into an engine and checks which translations reach a recording
 * component. Dispatching an event changes the recognizer's state at once, but the deltas are
 * handed out only when the headless driver steps a frame. The tests therefore send events first,
 * step second and look at the recorded calls last. Most of them share a fixture whose view is half
 * the reference size and whose frame lasts 1/8 s, which is where the expected numbers come from.
 * The later tests send the same kinds of input through the injector instead.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputInjector.h"
#include "engine/input/ManualTranslate2D.h"
#include "engine/input/TouchInput.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/platform/PlatformEvents.h"

using namespace engine;

namespace {

// Steering that records what it was given and keeps the inherited movement.
class RecordingTranslate : public ManualTranslate2D {
  ENGINE_COMPONENT(RecordingTranslate)

 public:
  // The call to the base keeps the object moving, so a test can compare the delta that arrived
  // with the position it led to.
  void Translate(Vector2 delta) override {
    calls.push_back(delta);
    ManualTranslate2D::Translate(delta);
  }
  std::vector<Vector2> calls;
};

// Compares with a tolerance, because rotated axes and factors such as 0.01 do not come out exact
// in floats.
void Expect(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}
// Carries only the relative motion, in window pixels with y down. The expected drags are sums of
// these steps, so the missing absolute position does not matter. Passing SDL_TOUCH_MOUSEID as
// `which` marks the event as SDL's copy of a touch.
SDL_Event MouseMotion(int dx, int dy, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}
// SDL gives finger motion as a fraction of the window, not in pixels: a dx of 0.01 in a 640 wide
// view is 6.4 pixels. Touch id 1 stands for an ordinary touch device, unlike SDL_MOUSE_TOUCHID.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float dx = 0, float dy = 0) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.dx = dx;
  e.tfinger.dy = dy;
  return e;
}
// Only the scancode is filled in; the keycode stays unset, so these keys steer by their scancode
// alone.
SDL_Event Key(Uint32 type, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  return e;
}
// SDL's axis values run from -32768 to 32767, and on a vertical axis positive means down.
SDL_Event Stick(Uint8 axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}
// Notes in its Update how many translations its engine's fish had had by then.
class UpdateProbe : public Behaviour {
  ENGINE_COMPONENT(UpdateProbe)
 public:
  // One entry per Update. If the input step ran after Update, the entry would be 0 in the frame
  // that delivers the first translation.
  void Update() override { seen.push_back(fish ? fish->calls.size() : 0); }
  RecordingTranslate* fish = nullptr;
  std::vector<size_t> seen;
};

// The two data fields hold width and height for a size event; a focus event leaves them at 0.
SDL_Event Window(Uint8 event, int w = 0, int h = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.data1 = w;
  e.window.data2 = h;
  return e;
}

// A 640 × 360 view against the 1280 × 720 reference: every window pixel is two reference
// pixels. A stand-in widget on the widget stage takes presses left of x = 100.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Marks the press as handled, which is how a later stage learns that it is taken. Motion and
    // releases pass through untouched.
    widget_ = engine_.Events().WidgetStage().Subscribe([](PlatformEvent& e) {
      if (e.sdl.type == SDL_MOUSEBUTTONDOWN && e.sdl.button.x < 100) e.handled = true;
    });
    recognizer_ = &Input::Install(engine_);
    recognizer_->SetReferenceResolution({1280, 720});
    recognizer_->SetViewSize({640, 360});
    touch_ = GameObject::Create("Input")->AddComponent<TouchInput>();
    fish_ = GameObject::Create("Fish")->AddComponent<RecordingTranslate>();
  }
  void TearDown() override { engine_.Events().WidgetStage().Unsubscribe(widget_); }

  // Takes effect without a frame: the tests read Dragging() straight after sending, while
  // translations wait for the next step.
  void Send(const SDL_Event& e) { engine_.Events().Dispatch(e); }
  void Press(int x = 320, int y = 180) { Send(MouseButton(SDL_MOUSEBUTTONDOWN, x, y)); }
  void Release() { Send(MouseButton(SDL_MOUSEBUTTONUP, 0, 0)); }
  void Drag(int dx, int dy) { Send(MouseMotion(dx, dy)); }
  Vector3 FishPosition() const { return fish_->GetTransform().Position(); }

  Engine engine_;
  // Declared after the engine it is built on. The step of 0.125 s is exact in binary, so 400 per
  // second gives exactly 50 a frame.
  HeadlessDriver driver_{engine_, 0.125};
  EventToken widget_ = 0;
  DragRecognizer* recognizer_ = nullptr;
  TouchInput* touch_ = nullptr;
  RecordingTranslate* fish_ = nullptr;
};

}  // namespace

TEST_F(InputTest, HeldKeysAndTheStickSteerInTheInputStepAfterThePointer) {
  // Off until turned on: a held key moves nothing.
  Send(Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT));
  driver_.Step();
  EXPECT_TRUE(fish_->calls.empty());
  // Let go again, so that the key is not still down when steering is turned on.
  Send(Key(SDL_KEYUP, SDL_SCANCODE_RIGHT));

  // Keys steer at 400 reference pixels per second, a full stick at 500, and stick values below 0.2
  // of the full range count as centred.
  recognizer_->Keys().Enable(400, 500, 0.2f);
  auto* probe = GameObject::Create("Probe")->AddComponent<UpdateProbe>();
  probe->fish = fish_;
  driver_.Step();  // the probe starts
  probe->seen.clear();

  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    // In reference pixels with y up. The frame's delta is an eighth of it: 400 becomes 50.
    Vector2 perSecond;  // what the frame's key / stick delta is made of
  };
  // The cases build on each other, since keys and stick keep their state between frames. D and W
  // from the first are still down in the second, where LEFT cancels D and leaves only the 400
  // upwards. A diagonal is not shortened: both axes get the full 400. For the stick, 3000 / 32767
  // is about 0.09 and inside the dead zone, while 16384 / 32767 × 500 gives 250.0076, so the value
  // is not rescaled beyond the zone.
  const Case cases[] = {
      {"right and up (WASD)", {Key(SDL_KEYDOWN, SDL_SCANCODE_D), Key(SDL_KEYDOWN, SDL_SCANCODE_W)}, {400, 400}},
      {"left cancels right", {Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT)}, {0, 400}},
      {"all let go", {Key(SDL_KEYUP, SDL_SCANCODE_D), Key(SDL_KEYUP, SDL_SCANCODE_W), Key(SDL_KEYUP, SDL_SCANCODE_LEFT)}, {0, 0}},
      {"stick inside the dead zone", {Stick(SDL_CONTROLLER_AXIS_LEFTX, 3000)}, {0, 0}},
      {"stick half right, full down", {Stick(SDL_CONTROLLER_AXIS_LEFTX, 16384), Stick(SDL_CONTROLLER_AXIS_LEFTY, 32767)}, {250.0076f, -500}},
      {"stick centred, key held, focus lost", {Stick(SDL_CONTROLLER_AXIS_LEFTX, 0), Stick(SDL_CONTROLLER_AXIS_LEFTY, 0),
                                               Key(SDL_KEYDOWN, SDL_SCANCODE_DOWN), Window(SDL_WINDOWEVENT_FOCUS_LOST)}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fish_->calls.clear();
    probe->seen.clear();
    for (const SDL_Event& e : c.events) Send(e);
    driver_.Step();
    // No steering means no call at all, not a call with a zero delta.
    if (c.perSecond == Vector2{}) {
      EXPECT_TRUE(fish_->calls.empty());
      continue;
    }
    ASSERT_EQ(fish_->calls.size(), 1u);
    EXPECT_NEAR(fish_->calls[0].x, c.perSecond.x * 0.125f, 1e-3f);
    EXPECT_NEAR(fish_->calls[0].y, c.perSecond.y * 0.125f, 1e-3f);
    EXPECT_EQ(probe->seen, (std::vector<size_t>{1})) << "delivered in the input step, before Update";
  }

  // The pointer's drag and a held key in one frame: the pointer's first, then the key's.
  fish_->calls.clear();
  Send(Key(SDL_KEYDOWN, SDL_SCANCODE_UP));
  Press();
  Drag(3, 0);
  driver_.Step();
  // The pointer gives 3 window pixels × 2 = 6, the key 400 × 0.125 = 50. They stay two calls and
  // are not summed into one.
  EXPECT_EQ(fish_->calls, (std::vector<Vector2>{{6, 0}, {0, 50}}));

  // Turned off, what was held is forgotten.
  recognizer_->Keys().Disable();
  // UP was never released, so only the Disable just before can have cleared it.
  recognizer_->Keys().Enable(400, 500, 0.2f);
  fish_->calls.clear();
  driver_.Step();
  EXPECT_TRUE(fish_->calls.empty());
}

TEST_F(InputTest, DragGivesOneTranslatePerFrameWithTheFrameSum) {
  Press();
  driver_.Step();
  EXPECT_TRUE(fish_->calls.empty());  // a press alone moves nothing

  // Two motions in one frame add up to (4, 2) window pixels; doubled and with y turned up that is
  // (8, -4).
  Drag(3, 4);
  Drag(1, -2);
  driver_.Step();
  ASSERT_EQ(fish_->calls.size(), 1u);
  EXPECT_EQ(fish_->calls[0], (Vector2{8, -4}));  // reference pixels, y up
  Expect(FishPosition(), {8, -4, 0});

  driver_.Step();  // no motion: no call
  EXPECT_EQ(fish_->calls.size(), 1u);

  Drag(-5, 0);
  driver_.Step();
  ASSERT_EQ(fish_->calls.size(), 2u);
  EXPECT_EQ(fish_->calls[1], (Vector2{-10, 0}));

  Release();
  // Motion after the release must not count, even though the mouse still moves.
  Drag(7, 7);
  driver_.Step();
  EXPECT_EQ(fish_->calls.size(), 2u);
  EXPECT_FALSE(recognizer_->Dragging());
}

TEST_F(InputTest, InheritedMovementFollowsScaleSpaceDirectionsAndMultiplier) {
  using Scale = ManualTranslate2D::ScaleType;
  using Space = Transform::Space;
  struct Case {
    const char* name;
    Scale scale;
    Space space;
    // The delta's x moves along a and its y along b. In the depth case, 10 × 0.5 × 2 gives z = 10
    // and 10 × 0.1 × 2 gives x = 2.
    Vector3 a, b;
    float multiplier;
    float yaw;  // degrees about world up
    Vector3 expected;
  };
  // Every case drags (5, -5) window pixels: a delta of (10, 10) reference pixels.
  const Case cases[] = {
      {"world axes", Scale::None, Space::World, {1, 0, 0}, {0, 1, 0}, 1, 0, {10, 10, 0}},
      {"multiplier", Scale::None, Space::World, {1, 0, 0}, {0, 1, 0}, 0.01f, 0, {0.1f, 0.1f, 0}},
      {"frame time (1/8 s)", Scale::DeltaTime, Space::World, {1, 0, 0}, {0, 1, 0}, 1, 0, {1.25f, 1.25f, 0}},
      {"own axes of a yawed object", Scale::None, Space::Self, {1, 0, 0}, {0, 1, 0}, 1, 90, {0, 10, -10}},
      {"world axes ignore the yaw", Scale::None, Space::World, {1, 0, 0}, {0, 1, 0}, 1, 90, {10, 10, 0}},
      {"directions with depth", Scale::None, Space::World, {0, 0, 0.5f}, {0.1f, 0, 0}, 2, 0, {2, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One fish serves all cases, so its position is cleared first; otherwise the movements would
    // add up.
    fish_->GetTransform().SetPosition({});
    fish_->GetTransform().SetRotation(Quaternion::AngleAxis(c.yaw, Vector3::Up()));
    fish_->SetScale(c.scale);
    fish_->SetSpace(c.space);
    fish_->SetDirectionA(c.a);
    fish_->SetDirectionB(c.b);
    fish_->SetMultiplier(c.multiplier);
    Press();
    Drag(5, -5);
    driver_.Step();
    Release();
    Expect(FishPosition(), c.expected);
  }
}

TEST_F(InputTest, NoDragReachesTheGameWhileTouchInputIsOff) {
  Press();
  // Turned off in the middle of a held press, before any motion.
  touch_->SetEnabled(false);
  Drag(10, 0);
  driver_.Step();
  EXPECT_TRUE(fish_->calls.empty());

  touch_->SetEnabled(true);
  driver_.Step();  // what was dragged while off is not delivered later
  EXPECT_TRUE(fish_->calls.empty());
  // There is no new press here: the one from the start still holds, and only this motion counts, 1
  // × 2 = 2.
  Drag(1, 0);
  driver_.Step();
  ASSERT_EQ(fish_->calls.size(), 1u);
  EXPECT_EQ(fish_->calls[0], (Vector2{2, 0}));

  touch_->GetGameObject().SetActive(false);  // an inactive object counts as off
  Drag(1, 0);
  driver_.Step();
  EXPECT_EQ(fish_->calls.size(), 1u);
}

TEST_F(InputTest, OnlyActiveEnabledTranslationsReceiveTheDelta) {
  // A second receiver shows that the delta was delivered, so the fish's empty list comes from its
  // being disabled and not from a lost drag.
  auto* other = GameObject::Create("Other")->AddComponent<RecordingTranslate>();
  fish_->SetEnabled(false);
  Press();
  Drag(2, 0);
  driver_.Step();
  EXPECT_TRUE(fish_->calls.empty());
  ASSERT_EQ(other->calls.size(), 1u);
  Expect(FishPosition(), {0, 0, 0});
}

TEST_F(InputTest, APressTakenByAWidgetStartsNoDrag) {
  Press(50, 50);
  Drag(10, 10);
  driver_.Step();
  EXPECT_FALSE(recognizer_->Dragging());
  EXPECT_TRUE(fish_->calls.empty());
  Release();

  // Right of x = 100 nothing takes the press, and the same motion now steers.
  Press(300, 50);
  Drag(10, 10);
  driver_.Step();
  EXPECT_EQ(fish_->calls.size(), 1u);
}

TEST_F(InputTest, OneFingerSteersAndCopiesOfTouchesAreNotCountedTwice) {
  Send(Finger(SDL_FINGERDOWN, 1));
  Send(Finger(SDL_FINGERDOWN, 2));                 // a second finger is ignored
  Send(Finger(SDL_FINGERMOTION, 2, 0.5f, 0.5f));
  // Doubled to reference pixels and with y turned up: (12.8, 14.4). Had the second finger counted,
  // its half window would add 640 to x.
  Send(Finger(SDL_FINGERMOTION, 1, 0.01f, -0.02f));  // 6.4 × 7.2 window pixels
  Send(MouseMotion(50, 50, SDL_TOUCH_MOUSEID));      // SDL's mouse copy of the touch
  driver_.Step();
  ASSERT_EQ(fish_->calls.size(), 1u);
  EXPECT_NEAR(fish_->calls[0].x, 12.8f, 1e-4f);
  EXPECT_NEAR(fish_->calls[0].y, 14.4f, 1e-4f);

  Send(Finger(SDL_FINGERUP, 2));  // lifting the ignored finger keeps the drag
  EXPECT_TRUE(recognizer_->Dragging());
  Send(Finger(SDL_FINGERUP, 1));
  EXPECT_FALSE(recognizer_->Dragging());

  // SDL can report a mouse press as a touch as well; taking both would count one press twice.
  SDL_Event copy = Finger(SDL_FINGERDOWN, 3);  // SDL's touch copy of the mouse
  copy.tfinger.touchId = SDL_MOUSE_TOUCHID;
  Send(copy);
  EXPECT_FALSE(recognizer_->Dragging());
}

TEST_F(InputTest, WindowSizeSetsTheScaleAndFocusLossEndsTheDrag) {
  // The scale is 720 / 720 = 1, so 10 window pixels stay 10. Going by the width, 1280 / 3840,
  // would give about 3.3.
  Send(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 3840, 720));  // a very wide window: the height decides
  Press();
  Drag(10, 10);
  driver_.Step();
  ASSERT_EQ(fish_->calls.size(), 1u);
  EXPECT_EQ(fish_->calls[0], (Vector2{10, -10}));

  Send(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(recognizer_->Dragging());
  // No button release was sent, so only the lost focus can have ended the drag.
  Drag(10, 10);
  driver_.Step();
  EXPECT_EQ(fish_->calls.size(), 1u);
}

TEST(InputInstallTest, InstallingTwiceKeepsOneRecognizerAndOneStep) {
  Engine engine;
  DragRecognizer& first = Input::Install(engine);
  DragRecognizer& second = Input::Install(engine);
  EXPECT_EQ(&first, &second);
  // A second subscriber on the stage would mean that the repeated install had hooked itself in
  // again.
  EXPECT_EQ(engine.Events().DragStage().Count(), 1u);
  EXPECT_TRUE(first.Installed());
}

// The injector is the one hand of the bot, the tour and the tests: a key it presses must steer
// as a keyboard's does (the recognizer reads scancodes), a drag must move by the distance
// between its points, and a press a widget takes must start no drag.
TEST_F(InputTest, TheInjectorsKeysSteerAsAKeyboardsDo) {
  InputInjector hand(engine_);
  recognizer_->Keys().Enable(400, 500, 0.2f);
  struct Case {
    SDL_Keycode key;
    Vector2 perSecond;
  };
  const Case cases[] = {{SDLK_RIGHT, {400, 0}}, {SDLK_d, {400, 0}},  {SDLK_LEFT, {-400, 0}}, {SDLK_a, {-400, 0}},
                        {SDLK_UP, {0, 400}},    {SDLK_w, {0, 400}},  {SDLK_DOWN, {0, -400}}, {SDLK_s, {0, -400}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    fish_->calls.clear();
    hand.KeyDown(c.key);
    driver_.Step();
    hand.KeyUp(c.key);
    ASSERT_EQ(fish_->calls.size(), 1u) << "a held key steers";
    EXPECT_NEAR(fish_->calls[0].x, c.perSecond.x * 0.125f, 1e-3f);
    EXPECT_NEAR(fish_->calls[0].y, c.perSecond.y * 0.125f, 1e-3f);
    // The frame right after the release is stepped but not judged; the one after it must bring no
    // call.
    driver_.Step();
    fish_->calls.clear();
    driver_.Step();
    EXPECT_TRUE(fish_->calls.empty()) << "let go, it steers no more";
  }
}

TEST_F(InputTest, TheInjectorsDragMovesByTheDistanceBetweenItsPointsUnlessAWidgetTookThePress) {
  InputInjector hand(engine_);
  hand.MoveTo({20, 20});  // somewhere else first: the way to the drag's start steers nothing
  // The callback steps one frame per move. 20 pixels do not divide evenly by 3, so the sum is
  // checked instead of each call.
  hand.Drag({320, 180}, {350, 160}, 3, [&] { driver_.Step(); });
  Vector2 sum{};
  for (Vector2 d : fish_->calls) sum = sum + d;
  EXPECT_EQ(fish_->calls.size(), 3u) << "one translation per frame of the drag";
  EXPECT_EQ(sum, (Vector2{60, 40})) << "30 px right and 20 up at two reference pixels each";
  EXPECT_FALSE(hand.Held());
  EXPECT_FALSE(recognizer_->Dragging());

  fish_->calls.clear();
  // Press tells whether something took it: true here for the widget, and Click below returns false
  // on free ground.
  EXPECT_TRUE(hand.Press({50, 50})) << "the stand-in widget takes presses left of x = 100";
  hand.MoveTo({80, 90});
  driver_.Step();
  hand.Release();
  EXPECT_TRUE(fish_->calls.empty());
  EXPECT_FALSE(hand.Click({300, 50})) << "nothing takes a press on the course";
}

TEST(InputInjectorText, LongTextArrivesWholeInPiecesThatSplitNoCharacter) {
  Engine engine;
  std::vector<std::string> pieces;
  // The subscription must outlive the Text call, as its handler leaves with it.
  Subscription listen = engine.Events().Sdl().Connect([&](PlatformEvent& e) {
    if (e.sdl.type == SDL_TEXTINPUT) pieces.emplace_back(e.sdl.text.text);
  });
  // 54 bytes in UTF-8, against at most 31 plus the terminator in one event. Byte 31 falls inside a
  // character: 21 bytes come before the Japanese text, whose characters take 3 each, so a clean
  // cut lies at 30.
  const std::string text = "Korallenfisch \u00c4\u00d6\u00dc \u6d77\u306e\u9b5a\u304c\u6cf3\u3050 \uc0b0\ud638\ucd08 reef";
  InputInjector(engine).Text(text);
  ASSERT_GT(pieces.size(), 1u) << "longer than one event holds";
  std::string joined;
  for (const std::string& p : pieces) {
    EXPECT_LT(p.size(), sizeof(SDL_TextInputEvent::text));
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so no piece may start with one.
    EXPECT_NE(static_cast<unsigned char>(p.front()) & 0xC0, 0x80) << "a piece begins inside a character: " << p;
    joined += p;
  }
  EXPECT_EQ(joined, text);
}
