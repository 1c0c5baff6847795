// Start-up, restore order, pause and quit of the framework and its systems.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <string>
#include <vector>

#include "data/gmResourceSystem.h"
#include "data/gmSoundSystem.h"
#include "data/gmStringSystem.h"
#include "data/gmTableSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "framework/EffectSystem.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"
#include "player/PlayerSystem.h"
#include "ui/UISystem.h"

namespace {

// Points at the running test's call list. The recorders are made by AddComponent without
// arguments, so they reach the list through this global; it is set in SetUp and null again after
// TearDown.
std::vector<std::string>* g_calls = nullptr;

// Notes the release and shutdown calls, then forwards them to the base so that the real teardown
// still runs. The marker identifies the instance: a replacement made by the framework would hold
// 0.
class RecordingTables : public reef::gmTableSystem {
  ENGINE_COMPONENT(RecordingTables)
  int marker = 0;
  void SysRelease() override {
    g_calls->push_back("release:TableSystem");
    gmTableSystem::SysRelease();
  }
  void Shutdown() override {
    g_calls->push_back("shutdown:TableSystem");
    gmTableSystem::Shutdown();
  }
};

// The same recorder for the last system in the list. Together with the tables, the first in the
// list, it shows the direction in which a pass runs.
class RecordingEffects : public reef::EffectSystem {
  ENGINE_COMPONENT(RecordingEffects)
  void SysRelease() override {
    g_calls->push_back("release:EffectSystem");
    EffectSystem::SysRelease();
  }
  void Shutdown() override {
    g_calls->push_back("shutdown:EffectSystem");
    EffectSystem::Shutdown();
  }
};

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls = &calls;
    // Capture has to start before Boot, since the order of the start-up lines is checked later.
    engine::Log::StartCapture();
  }
  void TearDown() override {
    engine::Log::StopCapture();
    g_calls = nullptr;
  }
  // The framework object as the first scene holds it: built inactive with the given systems
  // already on it, then activated.
  reef::FrameWork* Boot(bool withRecorders) {
    // The object stays inactive until the recorders are on it, so the framework finds them when it
    // wakes and does not add its own systems of those kinds.
    auto* go = engine.GetScene().CreateObject("FrameWork", nullptr, false);
    if (withRecorders) {
      go->AddComponent<RecordingTables>()->marker = 42;
      go->AddComponent<RecordingEffects>();
    }
    auto* fw = go->AddComponent<reef::FrameWork>();
    go->SetActive(true);
    return fw;
  }
  std::vector<std::string> Names(const reef::gmFrameWork& fw) {
    std::vector<std::string> out;
    for (auto* s : fw.Systems()) out.push_back(s->SystemName());
    return out;
  }
  // Index of the first captured line that equals the text, or SIZE_MAX if there is none. A missing
  // line therefore sorts after all others, which matters when two indices are compared.
  size_t LogIndex(const std::string& text) {
    auto lines = engine::Log::Captured();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].text == text) return i;
    return SIZE_MAX;
  }
  engine::Engine engine;
  std::vector<std::string> calls;
};

TEST_F(FrameworkTest, SystemsAreCreatedInOrderAndRestoredOnePerFrameBoundary) {
  auto* fw = Boot(false);
  EXPECT_EQ(Names(*fw), (std::vector<std::string>{"TableSystem", "ResourceSystem", "SoundSystem",
                                                  "StringSystem", "UISystem", "GameSystem",
                                                  "PlayerSystem", "EffectSystem"}));
  // Initialisation is complete for all systems as soon as Boot returns, before a frame has run;
  // availability comes later, through the restores.
  for (auto* s : fw->Systems()) EXPECT_TRUE(s->IsInit());
  // Available systems always form a prefix of the list; each restore starts at a frame end, so
  // the start-up takes at least one frame per system.
  size_t previous = 0;
  int lastFrame = 0;
  // Panel templates are read off the main thread: the frames leave them wall-clock time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Runs at least 60 frames, so the checks also cover frames after the start-up, and goes on past
  // that until all eight systems are available or the deadline has passed.
  for (int frame = 1; frame <= 60 || (previous < 8 && std::chrono::steady_clock::now() < deadline); ++frame) {
    engine.Frame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    size_t available = 0;
    while (available < fw->Systems().size() && fw->Systems()[available]->IsAvailable()) ++available;
    // The count above stops at the first unavailable system. If a later one were available, the
    // systems would have been restored out of order, and this loop would catch it.
    for (size_t i = available; i < fw->Systems().size(); ++i) EXPECT_FALSE(fw->Systems()[i]->IsAvailable());
    EXPECT_GE(available, previous);
    // Remembers the last frame in which the count rose. With eight systems and one restore per
    // frame boundary it cannot be below 8; a smaller value would mean that two were restored in
    // one frame.
    if (available > previous) lastFrame = frame;
    previous = available;
  }
  EXPECT_GE(lastFrame, 8);
  EXPECT_EQ(previous, 8u);
  auto* game = fw->GetSystem<reef::GameSystem>();
  ASSERT_NE(game, nullptr);
  EXPECT_NE(game->GetGameState(), reef::eGameState::None) << "the game has begun loading";
  EXPECT_EQ(reef::FrameWork::gGame, game);
  EXPECT_EQ(reef::FrameWork::gEffect, fw->GetSystem<reef::EffectSystem>());
  size_t init = LogIndex("gmFrameWork::SystemInit()");
  size_t restore = LogIndex("gmFrameWork::SystemRestore()");
  size_t state = LogIndex("SetGameState Loading");
  size_t ready = LogIndex("FrameWork::SystemReady()");
  EXPECT_LT(init, restore);
  EXPECT_LT(restore, state);
  EXPECT_LT(state, ready);
  // The chain of comparisons above would still pass if this last line were missing, as SIZE_MAX is
  // larger than any index. With this check, all four lines are known to have been logged.
  EXPECT_NE(ready, SIZE_MAX);
}

TEST_F(FrameworkTest, SystemsAlreadyOnTheObjectAreReusedWithTheirValues) {
  auto* fw = Boot(true);
  auto* tables = fw->GetGameObject().GetComponent<reef::gmTableSystem>();
  // The value 42 was set before activation, so finding it here proves that the framework kept this
  // instance.
  EXPECT_EQ(static_cast<RecordingTables*>(tables)->marker, 42);
  std::vector<reef::gmTableSystem*> all;
  fw->GetGameObject().GetComponents(all);
  // The search by base type also finds subclasses, so a plain table system added beside the
  // recorder would make this 2.
  EXPECT_EQ(all.size(), 1u);
  // GetSystem wants the exact type: the recording subclass does not count as gmTableSystem.
  EXPECT_EQ(fw->GetSystem<reef::gmTableSystem>(), nullptr);
  EXPECT_EQ(fw->GetSystem<RecordingTables>(), tables);
}

TEST_F(FrameworkTest, QuitReleasesThenShutsDownInReverseOrder) {
  auto* fw = Boot(true);
  for (int i = 0; i < 40; ++i) engine.Frame(1.0 / 60);
  engine.Quit();
  // Quit makes two passes over the systems, both from last to first: the releases are finished
  // before the first shutdown. A single pass that released and shut down each system in turn would
  // give another order.
  EXPECT_EQ(calls, (std::vector<std::string>{"release:EffectSystem", "release:TableSystem",
                                             "shutdown:EffectSystem", "shutdown:TableSystem"}));
  EXPECT_LT(LogIndex("gmFrameWork::SystemRelease()"), LogIndex("gmFrameWork::SystemShutdown()"));
  // One more frame runs after the quit; the object can still be queried then, but no system is
  // left on it.
  engine.Frame(1.0 / 60);
  std::vector<reef::gmISystem*> left;
  fw->GetGameObject().GetComponents(left);
  EXPECT_TRUE(left.empty());
}

TEST_F(FrameworkTest, PauseAndResumeOnlyLog) {
  auto* fw = Boot(false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The effect system is last in the list and systems become available in list order, so once it
  // is available the whole start-up is done. The deadline keeps a stalled load from hanging the
  // test.
  for (int i = 0; i < 40 || (!fw->GetSystem<reef::EffectSystem>()->IsAvailable() &&
                             std::chrono::steady_clock::now() < deadline);
       ++i) {
    engine.Frame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  engine.SetPaused(true);
  engine.SetPaused(false);
  EXPECT_NE(LogIndex("gmFrameWork::OnApplicationPause() > True"), SIZE_MAX);
  EXPECT_NE(LogIndex("gmFrameWork::OnApplicationPause() > False"), SIZE_MAX);
  // The game was loading before the pause and still is after the resume: neither call moved the
  // state.
  EXPECT_EQ(fw->GetSystem<reef::GameSystem>()->GetGameState(), reef::eGameState::Loading);
}

// Counts its Init calls, which tells an instance that was registered from one that was turned
// away.
class Solo : public reef::gmSingleton<Solo> {
  ENGINE_COMPONENT(Solo)
  int inits = 0;
  void Init() override { ++inits; }
};

TEST_F(FrameworkTest, SingletonKeepsTheFirstInstanceOfEachEngineAndALookupMakesNothing) {
  EXPECT_FALSE(Solo::HasInstance());
  const size_t objects = engine.GetScene().Roots().size();
  // A lookup with nothing registered returns null; the root count taken before it shows that no
  // object was created on the way.
  EXPECT_EQ(Solo::I(), nullptr);
  EXPECT_EQ(engine.GetScene().Roots().size(), objects) << "no stand-in is made by a lookup";

  auto* first = engine.GetScene().CreateObject("first")->AddComponent<Solo>();
  auto* second = engine.GetScene().CreateObject("second")->AddComponent<Solo>();
  EXPECT_EQ(Solo::I(), first);
  EXPECT_EQ(first->inits, 1);
  // The second instance is neither registered nor initialised, so code in Init can rely on running
  // for the registered instance alone.
  EXPECT_EQ(second->inits, 0);
  {
    // The inner scope bounds the second engine's life. Registrations belong to an engine, so the
    // first one's Solo is hidden while this engine is current and visible again once it is
    // destroyed.
    engine::Engine other;  // the current engine while it lives: its own registration
    EXPECT_EQ(Solo::I(), nullptr);
    auto* theirs = other.GetScene().CreateObject("theirs")->AddComponent<Solo>();
    EXPECT_EQ(Solo::I(), theirs);
    EXPECT_EQ(theirs->inits, 1);
  }
  EXPECT_EQ(Solo::I(), first) << "the other engine's instance went with it";
  engine.Quit();  // quitting clears the registration
  EXPECT_FALSE(Solo::HasInstance());
}

}  // namespace
