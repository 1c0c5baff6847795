/*
 * Boots the whole game offscreen inside a test and drives it frame by frame. SetUp prepares the
 * process-wide settings, then the engine, a frame driver and an input injector; TearDown undoes
 * this and restores the settings. BootToMenu loads the first scene and steps until the menu shows,
 * after which a test clicks, drags or starts a run. Input helpers inject an event and then step
 * the driver, so the game has handled it when they return. The accessors read FrameWork globals
 * that can be null until the scene has run.
 */
#include "tests/support/BootedGame.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "engine/asset/DefaultAssets.h"
#include "engine/asset/SceneLoader.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/TouchInput.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/widgets/UIWidget.h"
#include "framework/UICommand.h"
#include "game/Area.h"
#include "game/GameSystem.h"
#include "game/PointItem.h"
#include "player/PlayerSystem.h"
#include "tests/support/WidgetClick.h"

namespace reef::test {

// Settings come in layers, later ones winning: the application's file, the test's assignments,
// then the seed. All are in place before the engine is built. If an ASSERT stops this early,
// TearDown still runs, so it must cope with members that were never made.
void BootedGame::SetUp() {
  engine::Log::StartCapture();
  engine::Settings& settings = engine::Settings::Get();
  settingsBefore_ = settings.Root();
  if (options_.appSettings) {
    const char* source = std::getenv("REEF_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(settings.LoadFile(std::string(source) + "/config/reefdash.json"));
  }
  for (const std::string& assignment : options_.settings) ASSERT_TRUE(settings.ApplyAssignment(assignment)) << assignment;
  // The random number and the process id keep tests running in parallel out of each other's
  // directory.
  dir = std::filesystem::temp_directory_path() /
        ("reef-boot-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  device = engine::RenderDevice::CreateOffscreen(options_.width, options_.height);
  ASSERT_NE(device, nullptr);
  // The runs' seeds too: a test's course is the same every time it runs.
  settings.Set("game.seed", options_.seed.value_or(1));
  eng = std::make_unique<engine::Engine>();
  // Chosen before Profile(), which must fill the same prefs the game will read.
  if (options_.savedPrefs) eng->SetPrefs(std::make_unique<engine::SecurePrefs>(dir / "prefs.bin", kPrefsKey));
  Profile(eng->Prefs());
  eng->InstallStandardModules(device.get(), true);
  driver = std::make_unique<engine::HeadlessDriver>(*eng, options_.dt);
  hand_ = std::make_unique<engine::InputInjector>(*eng);
  // Seeded last, so random draws made during installation do not shift the test's sequence.
  if (options_.seed) engine::Random::Seed(*options_.seed);
}

void BootedGame::TearDown() {
  errors_.Check();
  if (eng) {
    eng->Quit();
    eng->GetScene().Clear();
  }
  // The injector and the driver were built on the engine, and the engine's modules on the device,
  // so they go in that order.
  hand_.reset();
  driver.reset();
  eng.reset();
  device.reset();
  engine::Engine::ShutdownStandardModules();
  engine::Settings& settings = engine::Settings::Get();
  settings.Clear();
  for (const auto& [key, value] : settingsBefore_.items()) settings.Set(key, value);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  engine::Log::StopCapture();
}

// Matches the exact level, not that level and above. An empty `with` returns all the lines of the
// level.
std::vector<std::string> BootedGame::Lines(engine::LogLevel level, std::string_view with) const {
  std::vector<std::string> out;
  for (const engine::LogLine& l : engine::Log::Captured())
    if (l.level == level && l.text.find(with) != std::string::npos) out.push_back(l.text);
  return out;
}

void BootedGame::LoadFirstScene() {
  ASSERT_TRUE(engine::LoadScene(engine::Assets(), "Scenes/Main", &eng->GetScene()));
}

void BootedGame::BootToMenu() {
  LoadFirstScene();
  // An ASSERT inside LoadFirstScene returns from that function alone, so the failure has to be
  // checked for here.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(RunUntil([] {
    return FrameWork::gGame && FrameWork::gGame->GetGameState() == eGameState::Prepare;
  })) << "the game did not reach Prepare";
  ASSERT_NE(FrameWork::gPlayer, nullptr);
  ASSERT_TRUE(RunUntil([] { return FrameWork::gUI && FrameWork::gUI->IsAvailable(); })) << "the UI did not become available";
  engine::GameObject* menu = FrameWork::gUI->Find("_Menu");
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(RunUntil([&] { return menu->ActiveInHierarchy(); }, 10)) << "Prepare did not show the menu";
  Frames(30);  // the menu's fade-in, the profile's first refresh and the player's part of Prepare
  ASSERT_NE(Fish(), nullptr);
}

// The limit is real time, for waits whose length in frames is unknown; the short sleep gives other
// threads room. `done` is tested before the deadline, so a condition met by the last step still
// counts.
bool BootedGame::RunUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    driver->Step();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Counts frames instead of real time, so the outcome does not depend on the machine's speed.
bool BootedGame::StepUntil(const std::function<bool()>& done, int frames) {
  for (int i = 0; i < frames && !done(); ++i) driver->Step();
  return done();
}

void BootedGame::GameSeconds(float seconds, double dt) {
  // The small allowance absorbs rounding: sixty steps of 1/60 may sum to just under 1 s and would
  // otherwise cost a 61st. The game clock must be running, as nothing else ends the loop.
  const double end = engine::Time::GameTimeD() + seconds - 1e-4;
  while (engine::Time::GameTimeD() < end) driver->Step(dt);
}

SDL_Point BootedGame::PixelOf(const engine::UIWidget& w) const {
  const std::optional<SDL_Point> p = w.ScreenCentre();
  // EXPECT, because ASSERT cannot be used in a function that returns a value; a failure yields
  // (-1, -1).
  EXPECT_TRUE(p) << w.GetGameObject().Name() << " is under no interface root";
  return p.value_or(SDL_Point{-1, -1});
}

void BootedGame::Click(const engine::UIWidget& w) {
  EXPECT_TRUE(ClickOn(*eng, *hand_, w));
  driver->Step();
}

void BootedGame::Click(const engine::Component& c) {
  const auto* w = c.GetGameObject().GetComponent<engine::UIWidget>();
  ASSERT_NE(w, nullptr) << c.GetGameObject().Name() << " has no widget to click";
  Click(*w);
}

void BootedGame::Key(SDL_Keycode key) {
  hand_->Key(key);
  driver->Step();
}

void BootedGame::Drag(SDL_Point from, SDL_Point to, int steps) {
  hand_->Drag(from, to, steps, [this] { driver->Step(); });
  driver->Step();
}

bool BootedGame::Shown(const char* panel) const {
  engine::GameObject* o = FrameWork::gUI ? FrameWork::gUI->Find(panel) : nullptr;
  return o && o->ActiveInHierarchy();
}

// Game() and Player() dereference without a check, so call them after the boot; State() and Fish()
// also work before it.
GameSystem& BootedGame::Game() const { return *FrameWork::gGame; }
PlayerSystem& BootedGame::Player() const { return *FrameWork::gPlayer; }
eGameState BootedGame::State() const { return FrameWork::gGame ? FrameWork::gGame->GetGameState() : eGameState::None; }
engine::GameObject* BootedGame::Fish() const { return FrameWork::gPlayer ? FrameWork::gPlayer->GetPlayer() : nullptr; }
engine::TouchInput* BootedGame::Touch() const { return eng->GetScene().FindObjectOfType<engine::TouchInput>(); }

void BootedGame::StartRun(bool revive) {
  if (!revive && Fish()) Fish()->SetActive(false);
  Game().SetGameState(eGameState::Playing, revive);
}

float BootedGame::UntilClock(float limit) {
  const double from = engine::Time::GameTimeD();
  // The limit becomes frames at 60 a second, so 5 allows 300 steps. The returned wait is measured
  // in game time.
  EXPECT_TRUE(StepUntil([&] { return Touch() && Touch()->Enabled(); }, static_cast<int>(limit * 60)));
  return static_cast<float>(engine::Time::GameTimeD() - from);
}

void BootedGame::FishOutOfHarm() { Fish()->GetTransform().SetPosition({0, 20, 0}); }

PointItem* BootedGame::ScallopOnCourse() const {
  std::vector<Area*> areas = Game().ActiveAreaList();
  // The list is a copy, so the game's own is untouched. The start area goes last and is used when
  // no active area holds an item.
  areas.push_back(Game().StartArea());
  for (Area* a : areas)
    if (a->GetGameObject().ActiveSelf() && !a->Items().empty()) {
      PointItem* item = a->Items().front();
      item->GetGameObject().SetActive(true);
      return item;
    }
  return nullptr;
}

}  // namespace reef::test
