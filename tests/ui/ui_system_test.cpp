// The UI system and the panel base: start-up registration, the per-panel command queues, fades
// on real time, the depth order of shown panels and the pausing panel.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <set>
#include <string>
#include <vector>

#include "engine/asset/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UIWidget.h"
#include "game/GameSystem.h"
#include "tests/ui/ui_system_fixture.h"
#include "ui/UIBase.h"

namespace {

using reef::eUICmd;
using reef::UICommand;

// A panel that counts its creation steps, and notes in `keyLog` every key it is asked about
// ("_Menu:27"), taking those in `takes`.
class ProbePanel : public reef::UIBase {
  ENGINE_COMPONENT(ProbePanel)
 public:
  int created = 0;
  std::set<SDL_Keycode> takes;
  static inline std::vector<std::string> keyLog;
  void Awake() override {
    UIBase::Awake();
    ++created;
  }

 protected:
  bool OnKey(const SDL_KeyboardEvent& key) override {
    keyLog.push_back(GetGameObject().Name() + ":" + std::to_string(key.keysym.sym));
    return takes.contains(key.keysym.sym);
  }
};

ENGINE_REGISTER_COMPONENT(ProbePanel, t) { reef::UIBase::PanelFields(t); }

// A panel template: a UIPanel and a ProbePanel with `fields` on the root, one plain widget, and
// optionally a nested panel.
std::string PanelJson(const std::string& name, const std::string& fields = "{}", bool nested = false) {
  std::string children = R"({"name": "Body", "components": [{"type": "UIWidget"}]})";
  if (nested)
    children += R"(, {"name": "Inner", "components": [{"type": "UIPanel"}],
                     "children": [{"name": "InnerBody", "components": [{"type": "UIWidget"}]}]})";
  return R"({"name": ")" + name + R"(", "components": [{"type": "UIPanel"}, {"type": "ProbePanel", "fields": )" +
         fields + R"(}], "children": [)" + children + "]}";
}

std::vector<std::string> Errors() {
  std::vector<std::string> out;
  for (const engine::LogLine& line : engine::Log::Captured())
    if (line.level == engine::LogLevel::Error) out.push_back(line.text);
  return out;
}

class UISystemTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::StartCapture(); }
  void TearDown() override { engine::Log::StopCapture(); }

  // Four panels: "_Load", "_Menu" (popup, with a nested panel), "_Setting" (pausing), "_Loading".
  void BootFour() {
    scene.WriteAsset("UI/_Load.json", PanelJson("_Load"));
    scene.WriteAsset("UI/_Menu.json", PanelJson("_Menu", R"({"isPopup": true})", true));
    scene.WriteAsset("UI/_Setting.json", PanelJson("_Setting", R"({"openPause": true})"));
    scene.WriteAsset("UI/_Loading.json", PanelJson("_Loading"));
    scene.Boot();
  }
  ProbePanel* Panel(const char* name) { return scene.ui->GetComponent<ProbePanel>(name); }
  bool Shown(const char* name) { return scene.ui->Find(name)->ActiveSelf(); }
  // Queues a command whose callback appends `name:cmd` to `done`.
  void Send(const char* name, eUICmd cmd, float cmdValue, float delay = 0) {
    std::string tag = std::string(name) + (cmd == eUICmd::Show ? ":show" : cmd == eUICmd::Hide ? ":hide" : ":none");
    scene.ui->Command(UICommand(name, cmd, cmdValue, delay, [this, tag](const UICommand&) { done.push_back(tag); }));
  }
  // Frames until the callbacks number `count` (at most maxFrames); the frames run.
  int FramesUntilDone(size_t count, int maxFrames = 120) {
    int n = 0;
    while (done.size() < count && n < maxFrames) {
      scene.Frame();
      ++n;
    }
    return n;
  }

  uitest::UISystemScene scene{uitest::UISystemScene::OwnAssets};
  std::vector<std::string> done;
};

TEST_F(UISystemTest, StartUpRegistersTheLoadablePanelsInOrderAndSkipsTheRest) {
  // "_Store" has no panel component; "_Revive" is not valid JSON; the rest are missing.
  scene.WriteAsset("UI/_Loading.json", PanelJson("_Loading"));
  scene.WriteAsset("UI/_Menu.json", PanelJson("_Menu", R"({"isPopup": true})"));
  scene.WriteAsset("UI/_Load.json", PanelJson("_Load"));
  scene.WriteAsset("UI/_LevelUp.json", PanelJson("_LevelUp", R"({"isPopup": true})"));
  scene.WriteAsset("UI/_Store.json", R"({"name": "_Store", "components": [{"type": "UIPanel"}]})");
  scene.WriteAsset("UI/_Revive.json", R"({"name": "_Revive", )");
  scene.Boot();

  std::vector<std::string> names;
  for (const auto& [name, panel] : scene.ui->Panels()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"_Load", "_Menu", "_LevelUp", "_Loading"}));
  ASSERT_EQ(scene.ui->Popups().size(), 2u);
  EXPECT_EQ(scene.ui->Popups()[0], Panel("_Menu"));
  EXPECT_EQ(scene.ui->Popups()[1], Panel("_LevelUp"));
  for (const std::string& name : names) {
    engine::GameObject* go = scene.ui->Find(name);
    ASSERT_NE(go, nullptr) << name;
    EXPECT_FALSE(go->ActiveSelf()) << name << " is registered hidden";
    EXPECT_EQ(go->GetTransform().Parent(), &scene.root->GetTransform()) << name;
    ProbePanel* probe = scene.ui->GetComponent<ProbePanel>(name);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->created, 1) << name << ": the creation step runs once, at creation";
    EXPECT_EQ(probe->Panel()->Depth(), 1);
  }
  for (const char* missing : {"_Setting", "_Store", "_Revive", "_Ranking", "Nothing"}) {
    EXPECT_EQ(scene.ui->Find(missing), nullptr) << missing;
    EXPECT_EQ(scene.ui->GetComponent<ProbePanel>(missing), nullptr) << missing;
  }
  // The panel without a panel component is gone again; only the four are under the root.
  scene.Frame();
  EXPECT_EQ(scene.root->GetTransform().ChildCount(), 4);
  bool named = false;
  for (const std::string& e : Errors()) named = named || e.find("_Store") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(UISystemTest, CommandForAnUnregisteredNameLogsAndQueuesNothing) {
  // Before the start-up has registered anything, and after it for a name it did not register.
  EXPECT_NO_THROW(Send("_Menu", eUICmd::Show, 0.2f));
  BootFour();
  EXPECT_NO_THROW(Send("_Ranking", eUICmd::Show, 0.2f));
  EXPECT_EQ(scene.ui->QueuedCount("_Ranking"), 0u);
  std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("'_Menu'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("'_Ranking'"), std::string::npos) << errors[1];
  // The game goes on: a registered panel still shows, the menu's early command is not replayed.
  Send("_Load", eUICmd::Show, 0);
  scene.Frames(3);
  EXPECT_TRUE(Shown("_Load"));
  EXPECT_FALSE(Shown("_Menu"));
  EXPECT_EQ(done, (std::vector<std::string>{"_Load:show"}));
}

TEST_F(UISystemTest, ShowFadesInOnRealTimeAndAShownPanelCompletesAtOnce) {
  BootFour();
  ProbePanel* menu = Panel("_Menu");
  Send("_Menu", eUICmd::Show, 0.2f);
  scene.Frame();  // carried out in this frame's late pass
  EXPECT_TRUE(Shown("_Menu"));
  EXPECT_EQ(menu->Panel()->Alpha(), 0.0f);
  scene.Frames(6);  // 0.1 s
  EXPECT_TRUE(done.empty());
  EXPECT_GT(menu->Panel()->Alpha(), 0.3f);
  EXPECT_LT(menu->Panel()->Alpha(), 0.7f);
  int frames = FramesUntilDone(1);
  EXPECT_GE(frames, 5);
  EXPECT_LE(frames, 7);
  scene.Frame();
  EXPECT_EQ(menu->Panel()->Alpha(), 1.0f);

  // Shown already: the callback comes in the same frame; no fade, no new depth order.
  int depth = menu->Panel()->Depth();
  menu->Panel()->SetAlpha(0.9f);
  Send("_Menu", eUICmd::Show, 0.2f);
  scene.Frame();
  EXPECT_EQ(done.size(), 2u);
  EXPECT_EQ(menu->Panel()->Alpha(), 0.9f);
  EXPECT_EQ(menu->Panel()->Depth(), depth);
  // Hidden already: likewise at once.
  Send("_Load", eUICmd::Hide, 0.2f);
  scene.Frame();
  EXPECT_EQ(done.back(), "_Load:hide");
}

TEST_F(UISystemTest, HideRightBehindShowAndShowDuringFadeOutBothEndHidden) {
  BootFour();
  ProbePanel* load = Panel("_Load");
  // Show and Hide queued together: the Hide starts one frame after the Show, over its fade-in.
  Send("_Load", eUICmd::Show, 0.2f);
  Send("_Load", eUICmd::Hide, 0.2f);
  scene.Frame();
  EXPECT_EQ(scene.ui->QueuedCount("_Load"), 1u);
  scene.Frame();
  EXPECT_EQ(scene.ui->QueuedCount("_Load"), 0u);
  scene.Frames(6);
  EXPECT_TRUE(Shown("_Load"));
  EXPECT_LT(load->Panel()->Alpha(), 0.2f) << "the fade-out drives the alpha down over the fade-in";
  FramesUntilDone(2);
  EXPECT_EQ(done, (std::vector<std::string>{"_Load:show", "_Load:hide"}));
  EXPECT_FALSE(Shown("_Load"));
  scene.Frame();
  EXPECT_EQ(load->Panel()->Alpha(), 0.0f);

  // A Show that arrives while the panel fades out completes at once; the panel ends hidden.
  done.clear();
  Send("_Load", eUICmd::Show, 0);
  FramesUntilDone(1);
  Send("_Load", eUICmd::Hide, 0.2f);
  scene.Frames(3);
  Send("_Load", eUICmd::Show, 0.2f);
  scene.Frame();
  EXPECT_EQ(done, (std::vector<std::string>{"_Load:show", "_Load:show"}));
  FramesUntilDone(3);
  EXPECT_EQ(done.back(), "_Load:hide");
  scene.Frames(20);
  EXPECT_FALSE(Shown("_Load"));
}

TEST_F(UISystemTest, ShowsInOneFrameStackByRegistrationOrderWithNestedPanelsAbove) {
  BootFour();
  // Queued in the opposite order; carried out in registration order, so "_Loading" ends on top.
  Send("_Loading", eUICmd::Show, 0);
  Send("_Menu", eUICmd::Show, 0);
  scene.Frame();
  engine::UIPanel* menu = Panel("_Menu")->Panel();
  engine::UIPanel* inner = scene.ui->Find("_Menu")->GetTransform().Find("Inner")->GetGameObject().GetComponent<engine::UIPanel>();
  engine::UIPanel* loading = Panel("_Loading")->Panel();
  engine::UIPanel* load = Panel("_Load")->Panel();
  EXPECT_LT(menu->Depth(), inner->Depth());
  EXPECT_LT(inner->Depth(), loading->Depth());
  EXPECT_LE(load->Depth(), menu->Depth()) << "a hidden panel uses no number up";
  EXPECT_EQ(menu->Depth(), 1);

  // Drawn in that order: the last widgets drawn belong to "_Loading".
  scene.Frame();
  const auto& order = scene.root->DrawOrder();
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.back().panel, loading);
  EXPECT_EQ(order.front().panel, menu);

  // Showing the menu again after hiding it brings it above "_Loading", its inner panel above it.
  Send("_Menu", eUICmd::Hide, 0);
  scene.Frames(2);
  Send("_Menu", eUICmd::Show, 0);
  scene.Frame();
  EXPECT_LT(loading->Depth(), menu->Depth());
  EXPECT_LT(menu->Depth(), inner->Depth());
}

TEST_F(UISystemTest, KeysAreOfferedToTheShownPanelsTopFirstUntilOneTakesThem) {
  BootFour();
  Panel("_Menu")->takes = {SDLK_RETURN, SDLK_ESCAPE};
  Panel("_Setting")->takes = {SDLK_ESCAPE};
  // Shown in this order: "_Setting" over "_Menu"; "_Loading" on top takes nothing; "_Load" hidden.
  Send("_Menu", eUICmd::Show, 0);
  scene.Frame();
  Send("_Setting", eUICmd::Show, 0);
  scene.Frame();
  Send("_Loading", eUICmd::Show, 0);
  scene.Frames(2);
  auto press = [&](SDL_Keycode key) {
    ProbePanel::keyLog.clear();
    EXPECT_TRUE(scene.hand.Key(key)) << "taken";
    return ProbePanel::keyLog;
  };
  const std::string esc = std::to_string(SDLK_ESCAPE), ret = std::to_string(SDLK_RETURN);
  EXPECT_EQ(press(SDLK_ESCAPE), (std::vector<std::string>{"_Loading:" + esc, "_Setting:" + esc}))
      << "the top panel that takes Escape keeps it from the menu below; a key up is offered to nobody";
  EXPECT_EQ(press(SDLK_RETURN), (std::vector<std::string>{"_Loading:" + ret, "_Setting:" + ret, "_Menu:" + ret}));

  // Shown again, the menu is on top and asked first.
  Send("_Menu", eUICmd::Hide, 0);
  scene.Frames(2);
  Send("_Menu", eUICmd::Show, 0);
  scene.Frame();
  EXPECT_EQ(press(SDLK_ESCAPE), (std::vector<std::string>{"_Menu:" + esc}));

  // A key someone took before the panels is offered to none of them.
  engine::Subscription first = scene.engine.Events().WidgetStage().Connect([](engine::PlatformEvent& e) { e.handled = true; });
  ProbePanel::keyLog.clear();
  scene.hand.Key(SDLK_ESCAPE);
  EXPECT_TRUE(ProbePanel::keyLog.empty());
}

TEST_F(UISystemTest, DelayRunsOnRealTimeWhileTheGameClockStandsAndHoldsTheQueue) {
  BootFour();
  engine::Time::SetTimeScale(0);
  double gameTime = engine::Time::GameTimeD();
  Send("_Menu", eUICmd::Show, 0.2f, 0.5f);
  Send("_Menu", eUICmd::Hide, 0.2f);
  Send("_Load", eUICmd::Show, 0);  // another panel's queue is not held
  scene.Frames(24);                // 0.4 s
  EXPECT_FALSE(Shown("_Menu"));
  EXPECT_EQ(scene.ui->QueuedCount("_Menu"), 2u);
  EXPECT_TRUE(Shown("_Load"));
  scene.Frames(8);  // past 0.5 s
  EXPECT_TRUE(Shown("_Menu"));
  EXPECT_EQ(scene.ui->QueuedCount("_Menu"), 0u) << "the Hide follows one frame after the Show";
  FramesUntilDone(3);
  EXPECT_EQ(done, (std::vector<std::string>{"_Load:show", "_Menu:show", "_Menu:hide"}));
  EXPECT_FALSE(Shown("_Menu"));
  EXPECT_EQ(engine::Time::GameTimeD(), gameTime);
}

TEST_F(UISystemTest, AtMostOneCommandPerPanelPerFrameAndNoneIsDropped) {
  BootFour();
  Send("_Load", eUICmd::None, 0);
  Send("_Load", eUICmd::None, 0);
  Send("_Load", eUICmd::Show, 0);
  Send("_Loading", eUICmd::Show, 0);
  scene.Frame();
  EXPECT_EQ(scene.ui->QueuedCount("_Load"), 2u);
  EXPECT_TRUE(Shown("_Loading"));
  scene.Frame();
  EXPECT_EQ(scene.ui->QueuedCount("_Load"), 1u);
  EXPECT_FALSE(Shown("_Load"));
  scene.Frame();
  EXPECT_TRUE(Shown("_Load"));
  FramesUntilDone(2);
  EXPECT_EQ(done, (std::vector<std::string>{"_Loading:show", "_Load:show"})) << "None calls back nothing";
}

TEST_F(UISystemTest, PausingPanelStopsTheClockAfterItsFadeInAndRestartsItAfterItsFadeOut) {
  BootFour();
  Send("_Setting", eUICmd::Show, 0.2f);
  scene.Frames(6);
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f) << "still fading in";
  FramesUntilDone(1);
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  double gameTime = engine::Time::GameTimeD();
  scene.Frames(5);
  EXPECT_EQ(engine::Time::GameTimeD(), gameTime);

  Send("_Setting", eUICmd::Hide, 0.2f);
  scene.Frames(6);
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f) << "still fading out";
  FramesUntilDone(2);
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  EXPECT_FALSE(Shown("_Setting"));
}

TEST_F(UISystemTest, PausingPanelLeavesAGamePausedByItselfPaused) {
  BootFour();
  auto* game = scene.systems->AddComponent<reef::GameSystem>();
  reef::FrameWork::gGame = game;
  game->GamePause();
  Send("_Setting", eUICmd::Show, 0.2f);
  FramesUntilDone(1);
  Send("_Setting", eUICmd::Hide, 0.2f);
  FramesUntilDone(2);
  EXPECT_FALSE(Shown("_Setting"));
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f) << "closing the panel does not restart a paused game";
  EXPECT_EQ(game->GetTimeScale(), 0.0f);
  game->GamePlay();
  Send("_Setting", eUICmd::Show, 0);
  FramesUntilDone(3);
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f) << "a running game is paused by the panel";
  EXPECT_EQ(game->GetTimeScale(), 1.0f) << "the game's own time scale is left alone";
}

TEST_F(UISystemTest, PanelWithoutAlphaAnimationShowsAndHidesWithoutFading) {
  scene.WriteAsset("UI/_Menu.json", PanelJson("_Menu", R"({"alphaAnimation": false, "openPause": true})"));
  scene.Boot();
  engine::UIPanel* menu = Panel("_Menu")->Panel();
  Send("_Menu", eUICmd::Show, 0.5f);
  scene.Frame();
  EXPECT_EQ(menu->Alpha(), 1.0f);
  EXPECT_EQ(FramesUntilDone(1), 1) << "the fade's length is ignored";
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  Send("_Menu", eUICmd::Hide, 0.5f);
  EXPECT_EQ(FramesUntilDone(2), 2);
  EXPECT_EQ(menu->Alpha(), 1.0f);
  EXPECT_FALSE(Shown("_Menu"));
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(UISystemTest, HideAllHidesEveryShownPanelAndLeavesTheQueues) {
  BootFour();
  Send("_Load", eUICmd::Show, 0);
  Send("_Menu", eUICmd::Show, 0);
  FramesUntilDone(2);
  Send("_Loading", eUICmd::Show, 0, 10.0f);
  scene.ui->StartTask(scene.ui->HideAll(), "HideAll");
  scene.Frames(5);
  EXPECT_FALSE(Shown("_Load"));
  EXPECT_FALSE(Shown("_Menu"));
  EXPECT_EQ(scene.ui->QueuedCount("_Loading"), 1u);
  EXPECT_EQ(done.size(), 2u) << "HideAll calls no callback";
}

}  // namespace
