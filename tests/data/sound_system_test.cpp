// The sound system over the real start-up, the game's sound table and clips, and the simulated
// audio device on a manual clock.
#include <gtest/gtest.h>

#include <memory>

#include "data/gmSoundSystem.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/SecurePrefs.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"

namespace {

constexpr double kDt = 1.0 / 64;  // exact in binary, so times add up without drift

// The engine's clock moves only when a test calls Frames or Seconds, so fades and clip ends fall
// on known frames. The engine member is built before SetUp, which gives the preference store and
// the audio device an engine to belong to.
class SoundSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SecurePrefs::SetDefault(std::make_unique<engine::SecurePrefs>(""));
    engine::Audio::Install(engine, true);
  }
  void TearDown() override {
    engine::Audio::Shutdown();
    engine::SecurePrefs::SetDefault(nullptr);
  }
  reef::gmSoundSystem& Boot() {
    auto* go = engine.GetScene().CreateObject("FrameWork", nullptr, false);
    go->AddComponent<reef::FrameWork>();
    go->SetActive(true);
    // Start-up is polled for at most 200 frames, 3.125 simulated seconds, and the check below
    // reports a system that never came up instead of looping forever.
    for (int i = 0; i < 200 && !(reef::FrameWork::gSound && reef::FrameWork::gSound->IsAvailable()); ++i) Frames(1);
    EXPECT_TRUE(reef::FrameWork::gSound && reef::FrameWork::gSound->IsAvailable());
    // The game then loads and enters the menu with its music: let it, and silence everything.
    for (int i = 0; i < 400 && !(reef::FrameWork::gGame && reef::FrameWork::gGame->GetGameState() == reef::eGameState::Prepare); ++i)
      Frames(1);
    Frames(2);
    reef::FrameWork::gSound->Stop();
    // The fade-outs begun by Stop need frames to finish; waiting for them, up to 120 frames, hands
    // each test a full pool.
    for (int i = 0; i < 120 && !reef::FrameWork::gSound->Playing().empty(); ++i) Frames(1);
    return *reef::FrameWork::gSound;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kDt);
  }
  float Seconds(float s) {
    // Rounds to the nearest whole frame: 0.3 s is 19.2 frames and runs 19, 0.15 s is 9.6 and runs
    // 10. The return value is the requested time, not the time simulated.
    Frames(static_cast<int>(s / kDt + 0.5));
    return s;
  }
  engine::Engine engine;
};

TEST_F(SoundSystemTest, RestoreLoadsEverySoundOfTheTable) {
  auto& sound = Boot();
  for (const char* name : {"BGM_001", "BGM_Ingame001", "Ui_Btn001", "Point_001", "Die_001", "Drag_001",
                           "Random_001", "Gift_001", "NewBest_001"})
    EXPECT_TRUE(sound.Sounds().contains(name)) << name;
  EXPECT_EQ(sound.PoolSize(), 10u);
  EXPECT_EQ(sound.Play("NoSuchSound"), nullptr);
  EXPECT_FALSE(sound.IsPlay("BGM_001"));
}

TEST_F(SoundSystemTest, MusicFadesInAlongTheCubicCurveAndFadesOutToThePool) {
  auto& sound = Boot();
  const float base = sound.Sounds().at("BGM_001").volume;
  int stops = 0;
  reef::gmSoundPlayer* p = sound.Play("BGM_001", 0.5f, 0.5f, [&] { ++stops; });
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetGameObject().Name(), "BGM_001");
  // Sixteen frames, exactly half of the 0.5 s fade, where the curve stands at half the table's
  // volume; 19 more frames take it past the end.
  Seconds(0.25f);
  EXPECT_NEAR(p->audioSource->Volume(), base / 2, 0.02f);
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(p->audioSource->Volume(), base);
  EXPECT_TRUE(sound.IsPlay("BGM_001"));

  sound.Stop("BGM_001", 0.5f);
  Seconds(0.25f);
  EXPECT_NEAR(p->audioSource->Volume(), base / 2, 0.02f);
  EXPECT_EQ(stops, 0);
  Seconds(0.3f);
  EXPECT_EQ(stops, 1);
  Frames(2);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(p->GetGameObject().Name(), "None");
  EXPECT_TRUE(sound.Playing().empty());
  EXPECT_EQ(sound.PoolSize(), 10u);
}

TEST_F(SoundSystemTest, FourthPlayOfOneNameFadesTheOldestOverAFifthOfASecond) {
  auto& sound = Boot();
  reef::gmSoundPlayer* first = sound.Play("Random_001");
  sound.Play("Random_001");
  sound.Play("Random_001");
  EXPECT_EQ(first->status, reef::gmSoundPlayer::PlayerStatus::FadingIn);
  reef::gmSoundPlayer* fourth = sound.Play("Random_001");
  EXPECT_NE(fourth, first);
  EXPECT_EQ(first->status, reef::gmSoundPlayer::PlayerStatus::FadingOut);
  EXPECT_FLOAT_EQ(first->fadeOut, 0.2f);
  EXPECT_EQ(sound.Playing().size(), 4u);
  // Six frames are 0.09375 s, inside the 0.2 s fade, so the oldest still counts as playing; ten
  // more make 0.25 s and it has left.
  Seconds(0.1f);
  EXPECT_EQ(sound.Playing().size(), 4u);
  Seconds(0.15f);
  EXPECT_EQ(sound.Playing().size(), 3u);
}

TEST_F(SoundSystemTest, OneShotCallbackComesWithinAFrameOfTheClipsEnd) {
  auto& sound = Boot();
  const double length = sound.Sounds().at("Point_001").clip->Length();
  double endedAt = -1;
  double started = engine::Time::RealTimeD();
  sound.Play("Point_001", 0, 0, [&] { endedAt = engine::Time::RealTimeD(); });
  Seconds(static_cast<float>(length) + 0.2f);
  ASSERT_GE(endedAt, 0);
  EXPECT_GE(endedAt - started, length);
  // The end is noticed only when a frame runs, so the callback may come late but not early; two
  // frames of slack cover that.
  EXPECT_LE(endedAt - started, length + 2 * kDt);
}

TEST_F(SoundSystemTest, MuteOptionsApplyByKindAndToPlayersInUse) {
  auto& sound = Boot();
  sound.optMuteSound = true;
  auto* music = sound.Play("BGM_001");
  auto* effect = sound.Play("Random_001");
  EXPECT_FALSE(music->audioSource->Mute());
  EXPECT_TRUE(effect->audioSource->Mute());
  sound.optMuteSound = false;
  sound.optMuteBGM = true;
  // Both players started under the earlier options; SetMute carries the new ones over to players
  // already in use.
  sound.SetMute();
  EXPECT_TRUE(music->audioSource->Mute());
  EXPECT_FALSE(effect->audioSource->Mute());
}

TEST_F(SoundSystemTest, PausedPlayersStayInUseAndThePoolGrowsWhenBusy) {
  auto& sound = Boot();
  auto* music = sound.Play("BGM_001");
  sound.SetPause(true);
  Seconds(1.0f);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_EQ(sound.Playing().size(), 1u);
  sound.SetPause(false);

  const char* names[] = {"Ui_Btn001", "Point_001", "Die_001", "Drag_001", "Random_001", "Gift_001", "BGM_Ingame001"};
  // Seven names over ten plays use each at most twice, below the fourth play of one name that
  // would fade out its oldest player. The paused music holds one of the ten pooled players, so the
  // tenth play needs an eleventh.
  for (int i = 0; i < 10; ++i) sound.Play(names[i % 7]);
  EXPECT_EQ(sound.Playing().size(), 11u);
  EXPECT_EQ(sound.PoolSize(), 0u);
  sound.Stop(0.0f);
  Frames(3);
  EXPECT_EQ(sound.PoolSize(), 11u);
}

}  // namespace
