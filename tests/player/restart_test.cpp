// A profile written during one launch of the whole framework (real first-scene systems, real
// assets) is restored by a fresh framework in a fresh engine over the same store file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "PlayerFixture.h"
#include "engine/core/Engine.h"
#include "engine/prefs/SecurePrefs.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"
#include "player/PlayerSystem.h"

namespace reef::test {
namespace {

// The parameter: the store writes in the background, as the game's own store does.
class Restart : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("reef-restart-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    Shutdown();
    std::filesystem::remove_all(dir);
  }
  // One launch: a new store object over the file, a new engine, the framework object of the
  // first scene; runs until the profile is restored.
  PlayerSystem& Launch() {
    eng = std::make_unique<engine::Engine>();
    eng->SetPrefs(std::make_unique<engine::SecurePrefs>(dir / "prefs.bin", kTestPrefsKey));
    eng->Prefs().SetBackgroundWrites(GetParam());
    engine::GameObject* go = eng->GetScene().CreateObject("FrameWork", nullptr, false);
    go->AddComponent<FrameWork>();
    go->SetActive(true);
    // Panel templates are read off the main thread: the frames leave them wall-clock time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(FrameWork::gPlayer && FrameWork::gPlayer->IsAvailable()) && std::chrono::steady_clock::now() < deadline) {
      eng->Frame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(FrameWork::gPlayer && FrameWork::gPlayer->IsAvailable());
    return *FrameWork::gPlayer;
  }
  // The end of the process: quit, everything torn down, the store object gone.
  void Shutdown() {
    if (eng) eng->Quit();
    eng.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng->Frame(1.0 / 60);
  }

  std::filesystem::path dir;
  std::unique_ptr<engine::Engine> eng;
};

TEST_P(Restart, AFreshFrameworkRestoresWhatTheLastLaunchSaved) {
  {
    PlayerSystem& p = Launch();
    // The menu first: its Prepare stores the last score of the launch (0).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (FrameWork::gGame->GetGameState() != eGameState::Prepare && std::chrono::steady_clock::now() < deadline) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(FrameWork::gGame->GetGameState(), eGameState::Prepare);
    Frames(120);
    p.SetBestScore(77);
    p.SetLastScore(20);
    p.SetPoint(1234);
    p.SetLevel(5);
    p.SetExp(30.0f);  // below the level-5 threshold: saved when the level-up task ends
    p.SetControlValue(0.25f);
    p.AddMyFish(12);
    p.AddMyFish(3);
    p.challengeCurValue = 3;  // challenge 1 done: 10 experience and 50 points
    p.UpdateChallenge();
    Frames(30);
    p.challengeCurValue = 1;  // progress on challenge 2 is not saved
    Frames(60);
    Shutdown();
  }
  PlayerSystem& p = Launch();
  EXPECT_EQ(p.BestScore(), 77);
  EXPECT_EQ(p.LastScore(), 20);
  EXPECT_EQ(p.Point(), 1284);
  EXPECT_EQ(p.Level(), 5);
  EXPECT_FLOAT_EQ(p.Exp(), 40.0f);
  EXPECT_NEAR(p.ControlValue(), 0.25f, 1e-5f);
  EXPECT_EQ(std::vector<int>(p.MyFishList().begin(), p.MyFishList().end()), (std::vector<int>{1, 12, 3}));
  EXPECT_EQ(p.ChallengeIndex, 2);
  EXPECT_EQ(p.challengeCurValue, 0);
  EXPECT_EQ(engine::SecurePrefs::Default().GetInt("FishID", -1), 3);
}

INSTANTIATE_TEST_SUITE_P(Store, Restart, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Background" : "Synchronous"; });

}  // namespace
}  // namespace reef::test
