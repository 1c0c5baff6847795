/*
 * Drives clips, sources, listeners and devices together, from hand-built file bytes to the moment
 * a sound ends. The builders assemble WAV and Ogg data in memory, Clip wraps it, and an
 * AudioSource plays it on the device that Audio::Install gave the engine. On the simulated device
 * time moves only with the driver's steps of 1/8 s, so the end of a clip can be predicted to the
 * frame; the mixer test waits in real time instead. Settings and SDL_AUDIODRIVER are shared by the
 * process, so the fixture that changes them puts them back in TearDown.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessDriver.h"

using namespace engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first, as both WAV and Ogg store numbers: 8000 becomes 40 1F 00 00 in hex.
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutText(Bytes& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }

// A PCM WAV file of silence.
Bytes Wav(int channels, int frequency, int bits, int frames) {
  // Bytes of sample data: one channel, 16 bits and 4000 frames make 8000. The product is formed in
  // int, so it has to stay within that range.
  const std::uint32_t data = static_cast<std::uint32_t>(frames * channels * bits / 8);
  Bytes b;
  PutText(b, "RIFF");
  Put32(b, 36 + data);
  PutText(b, "WAVEfmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, static_cast<std::uint16_t>(channels));
  Put32(b, static_cast<std::uint32_t>(frequency));
  Put32(b, static_cast<std::uint32_t>(frequency * channels * bits / 8));
  Put16(b, static_cast<std::uint16_t>(channels * bits / 8));
  Put16(b, static_cast<std::uint16_t>(bits));
  PutText(b, "data");
  Put32(b, data);
  // 8-bit PCM is unsigned with its middle at 0x80, while 16-bit PCM is signed and rests at 0;
  // zeros in an 8-bit file would not be silence.
  b.resize(b.size() + data, bits == 8 ? 0x80 : 0);
  return b;
}

// One Ogg page carrying one packet (CRC left at 0: only the headers are read here).
void OggPage(Bytes& b, std::uint8_t flags, std::uint64_t granule, std::uint32_t serial, const Bytes& packet) {
  PutText(b, "OggS");
  b.push_back(0);
  b.push_back(flags);
  // The granule position is 64 bits wide, written low half first; in the last page it tells how
  // many samples the stream holds.
  Put32(b, static_cast<std::uint32_t>(granule));
  Put32(b, static_cast<std::uint32_t>(granule >> 32));
  Put32(b, serial);
  Put32(b, 0);
  Put32(b, 0);
  // A packet's size is a run of 255s closed by a smaller value: 300 bytes give 255, 45, and
  // exactly 255 give 255, 0. The count must fit one byte, which limits a packet here to 65024
  // bytes.
  std::vector<std::uint8_t> lacing(packet.size() / 255, 255);
  lacing.push_back(static_cast<std::uint8_t>(packet.size() % 255));
  b.push_back(static_cast<std::uint8_t>(lacing.size()));
  b.insert(b.end(), lacing.begin(), lacing.end());
  b.insert(b.end(), packet.begin(), packet.end());
}

Bytes VorbisId(int channels, int rate) {
  Bytes p{0x01};
  PutText(p, "vorbis");
  Put32(p, 0);
  p.push_back(static_cast<std::uint8_t>(channels));
  Put32(p, static_cast<std::uint32_t>(rate));
  Put32(p, 0), Put32(p, 0), Put32(p, 0);
  p.push_back(0xb8), p.push_back(1);
  return p;
}

Bytes OpusHead(int channels, int preSkip) {
  Bytes p;
  PutText(p, "OpusHead");
  p.push_back(1);
  p.push_back(static_cast<std::uint8_t>(channels));
  Put16(p, static_cast<std::uint16_t>(preSkip));
  Put32(p, 44100);  // the input rate is informative only
  Put16(p, 0);
  p.push_back(0);
  return p;
}

// Head page, a data page without a finished packet (granule -1), then a last page in the
// stream and a page of another stream that must not count.
Bytes Ogg(const Bytes& head, std::uint64_t lastGranule) {
  Bytes b;
  OggPage(b, 0x02, 0, 7, head);
  OggPage(b, 0x00, ~std::uint64_t{0}, 7, Bytes(300, 0));
  OggPage(b, 0x04, lastGranule, 7, Bytes(10, 0));
  // Serial 8 sets this page apart from stream 7. A reader that simply took the last page of the
  // file would work out over 45,000 s for the 22050 Hz case.
  OggPage(b, 0x02, 999999999, 8, VorbisId(1, 8000));
  return b;
}

std::shared_ptr<AudioClip> Clip(const Bytes& bytes, std::string name = "clip") {
  return std::make_shared<AudioClip>(std::move(name), bytes);
}

// Half a second of mono sound; frames of 1/8 s keep the clock exact.
constexpr double kDt = 0.125;
Bytes HalfSecond() { return Wav(1, 8000, 16, 4000); }

// Each test starts on the simulated device with a source that has its clip ready. The engine is
// declared before the driver that refers to it; object_ and source_ are borrowed pointers that the
// fixture does not free.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Audio::Install(engine_, /*headless=*/true);
    object_ = GameObject::Create("Player");
    source_ = object_->AddComponent<AudioSource>();
    source_->SetClip(Clip(HalfSecond()));
  }
  void TearDown() override {
    Time::SetTimeScale(1);
    Audio::Shutdown();
  }
  Engine engine_;
  HeadlessDriver driver_{engine_, kDt};
  GameObject* object_ = nullptr;
  AudioSource* source_ = nullptr;
};

}  // namespace

TEST(AudioClipTest, ReadsWavAndOggShapes) {
  struct Case {
    const char* name;
    Bytes bytes;
    AudioClip::Format format;
    int channels, frequency;
    double length;
  };
  // Lengths follow from the bytes: 33075 samples at 22050 Hz are 1.5 s, and for Opus 48312 minus
  // the 312 skipped leave 48000 at 48 kHz, 1 s. The Opus rate is 48000 whatever input rate the
  // header names. A WAV without samples is still valid, with length zero.
  const Case cases[] = {
      {"wav mono 8-bit", Wav(1, 11025, 8, 11025 * 2), AudioClip::Format::Wav, 1, 11025, 2.0},
      {"wav stereo 16-bit", Wav(2, 44100, 16, 22050), AudioClip::Format::Wav, 2, 44100, 0.5},
      {"wav empty", Wav(1, 8000, 16, 0), AudioClip::Format::Wav, 1, 8000, 0.0},
      {"ogg vorbis", Ogg(VorbisId(2, 22050), 33075), AudioClip::Format::Ogg, 2, 22050, 1.5},
      {"ogg opus, pre-skip removed", Ogg(OpusHead(1, 312), 48000 + 312), AudioClip::Format::Ogg, 1, 48000, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioClip clip("x", c.bytes);
    ASSERT_TRUE(clip.Valid());
    EXPECT_EQ(clip.GetFormat(), c.format);
    EXPECT_EQ(clip.Channels(), c.channels);
    EXPECT_EQ(clip.Frequency(), c.frequency);
    EXPECT_NEAR(clip.Length(), c.length, 1e-6);
  }
}

TEST(AudioClipTest, UnreadableBytesGiveAnInvalidClipThatPlaysNothing) {
  Bytes truncatedWav = Wav(1, 8000, 16, 100);
  // The WAV header takes 44 bytes, so 30 end inside its fmt chunk.
  truncatedWav.resize(30);
  Bytes unknownCodec;
  OggPage(unknownCodec, 0x02, 0, 1, Bytes(40, 'x'));
  Bytes noFirstPage = Ogg(VorbisId(1, 8000), 8000);
  noFirstPage[5] = 0;  // the first page is not marked as a stream's beginning
  Bytes zeroChannels = Ogg(VorbisId(0, 8000), 8000);
  Bytes cutOgg = Ogg(VorbisId(1, 8000), 8000);
  // The first page is 58 bytes, 28 of page header and 30 of packet, so 40 leave only 12 bytes of
  // the packet.
  cutOgg.resize(40);
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
      {"truncated wav", truncatedWav},
      {"ogg of another codec", unknownCodec},
      {"ogg without a first page", noFirstPage},
      {"ogg with no channels", zeroChannels},
      {"ogg cut inside its first page", cutOgg},
  };
  Engine engine;
  auto* source = GameObject::Create("s")->AddComponent<AudioSource>();
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // Capture has to start before the clip is made, because the failure is reported while the clip
    // is being constructed.
    Log::StartCapture();
    auto clip = Clip(bytes, name);
    EXPECT_TRUE(Log::CapturedContains("cannot be read"));
    Log::StopCapture();
    EXPECT_FALSE(clip->Valid());
    source->SetClip(clip);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(clip->LoadAudioData());
  }
}

TEST_F(AudioTest, OneShotEndsAfterItsLengthOfRealTime) {
  struct Case {
    const char* name;
    float pitch, timeScale;
    int framesPlaying;  // frames after Play during which it still sounds
  };
  // The clip lasts four steps of 1/8 s: it still sounds after three and ends in the fourth. At
  // double pitch it lasts two steps, so it sounds after only one.
  const Case cases[] = {
      {"normal", 1, 1, 3},
      {"game clock stopped: sound runs on real time", 1, 0, 3},
      {"double pitch ends in half the time", 2, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Time::SetTimeScale(c.timeScale);
    source_->SetPitch(c.pitch);
    source_->Play();
    for (int f = 1; f <= c.framesPlaying; ++f) {
      driver_.Step();
      EXPECT_TRUE(source_->IsPlaying()) << "frame " << f;
      // Time is the position in the clip, not the time elapsed: at pitch 2 one step of 0.125 s
      // moves it to 0.25.
      EXPECT_NEAR(source_->Time(), f * kDt * c.pitch, 1e-6);
    }
    driver_.Step();
    EXPECT_FALSE(source_->IsPlaying());
    EXPECT_EQ(source_->Time(), 0.0f);
    EXPECT_EQ(Audio::Device().ActiveVoices(), 0u);
  }
}

TEST_F(AudioTest, PausedSourceHoldsItsPositionAndDoesNotEnd) {
  source_->Play();
  driver_.Step();
  source_->Pause();
  driver_.Run(20);  // far longer than the clip
  EXPECT_FALSE(source_->IsPlaying());
  EXPECT_TRUE(source_->IsPaused());
  EXPECT_NEAR(source_->Time(), kDt, 1e-6);

  source_->UnPause();
  driver_.Run(2);
  EXPECT_TRUE(source_->IsPlaying());
  // One step before the pause and two after it make 0.375 s; the 2.5 s spent paused do not count,
  // and the next step reaches the end.
  EXPECT_NEAR(source_->Time(), 3 * kDt, 1e-6);
  driver_.Step();
  EXPECT_FALSE(source_->IsPlaying());
  EXPECT_FALSE(source_->IsPaused());
}

TEST_F(AudioTest, LoopingSourceWrapsAndNeverEnds) {
  source_->SetLoop(true);
  source_->Play();
  driver_.Run(10);  // 1.25 s of a 0.5 s clip
  EXPECT_TRUE(source_->IsPlaying());
  EXPECT_NEAR(source_->Time(), 0.25, 1e-6);
  source_->Stop();
  EXPECT_FALSE(source_->IsPlaying());
  EXPECT_EQ(Audio::Device().ActiveVoices(), 0u);
}

TEST_F(AudioTest, PlayRestartsAndStopClipChangeOrDisableEndPlayback) {
  source_->Play();
  driver_.Run(2);
  source_->Play();
  EXPECT_EQ(source_->Time(), 0.0f);
  driver_.Step();
  EXPECT_NEAR(source_->Time(), kDt, 1e-6);
  // A source restarted while sounding still holds a single voice; the second Play does not layer a
  // copy over the first.
  EXPECT_EQ(Audio::Device().ActiveVoices(), 1u);

  source_->SetClip(Clip(HalfSecond(), "other"));
  EXPECT_FALSE(source_->IsPlaying());

  source_->Play();
  source_->Pause();
  object_->SetActive(false);
  EXPECT_FALSE(source_->IsPlaying());
  EXPECT_FALSE(source_->IsPaused());
  EXPECT_EQ(Audio::Device().ActiveVoices(), 0u);
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenTheObjectBecomesActive) {
  GameObject* go = GameObject::Create("Music");
  // Switched off before the source is added, so the clip is in place when activation looks for
  // something to play. Play-on-awake is on unless it is turned off, as the second object does.
  go->SetActive(false);
  auto* music = go->AddComponent<AudioSource>();
  music->SetClip(Clip(HalfSecond()));
  EXPECT_FALSE(music->IsPlaying());
  go->SetActive(true);
  EXPECT_TRUE(music->IsPlaying());

  GameObject* quiet = GameObject::Create("Quiet");
  quiet->SetActive(false);
  auto* silent = quiet->AddComponent<AudioSource>();
  silent->SetClip(Clip(HalfSecond()));
  silent->SetPlayOnAwake(false);
  quiet->SetActive(true);
  EXPECT_FALSE(silent->IsPlaying());
}

TEST_F(AudioTest, UnloadStopsThePlayersAndPlayLoadsTheClipAgain) {
  auto clip = source_->Clip();
  source_->Play();
  EXPECT_TRUE(clip->IsLoaded());
  clip->UnloadAudioData();
  EXPECT_FALSE(clip->IsLoaded());
  EXPECT_FALSE(source_->IsPlaying());
  source_->Play();
  EXPECT_TRUE(source_->IsPlaying());
  EXPECT_TRUE(clip->IsLoaded());
}

TEST_F(AudioTest, DestroyingAPlayingSourceEndsItsVoice) {
  source_->Play();
  Destroy(object_);
  driver_.Step();
  EXPECT_EQ(Audio::Device().ActiveVoices(), 0u);
}

TEST_F(AudioTest, OneListenerIsUsedAndASecondIsReported) {
  GameObject* a = GameObject::Create("Ears");
  a->GetTransform().SetPosition({1, 2, 3});
  auto* first = a->AddComponent<AudioListener>();
  Log::StartCapture();
  auto* second = GameObject::Create("MoreEars")->AddComponent<AudioListener>();
  EXPECT_TRUE(Log::CapturedContains("more than one audio listener"));
  Log::StopCapture();
  EXPECT_EQ(AudioListener::Current(), first);
  EXPECT_EQ(AudioListener::Current()->Position(), (Vector3{1, 2, 3}));
  // The first listener stays current until it is deactivated; only then does the second take over.
  a->SetActive(false);
  EXPECT_EQ(AudioListener::Current(), second);
}

// Asking for sound opens nothing: an engine without an installed device stays silent, and
// asking the device of no engine at all is a program fault, not a device made on the spot.
TEST(AudioLookup, AnEngineWithoutADeviceStaysSilentAndNoDeviceIsMadeByAsking) {
  {
    // Being the only engine, it is the current one, so the lookups below do find an engine and
    // fail only for lack of a device.
    Engine quiet;
    auto* source = GameObject::Create("Silent")->AddComponent<AudioSource>();
    source->SetClip(Clip(HalfSecond()));
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.0f);
    EXPECT_EQ(Audio::Current(), nullptr);
    EXPECT_EQ(quiet.SoundIfMade(), nullptr) << "a source's lookups make no sound module";
    EXPECT_THROW(Audio::Device(), std::logic_error);
  }
  EXPECT_EQ(Engine::Current(), nullptr);
  EXPECT_EQ(Audio::Current(), nullptr);
  EXPECT_THROW(Audio::Device(), std::logic_error);
}

// Devices: which one a run gets, and the mixer path on SDL's dummy driver.
class AudioDeviceChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    savedDriver_ = driver ? driver : "";
  }
  void TearDown() override {
    Audio::Shutdown();
    if (savedDriver_.empty())
      unsetenv("SDL_AUDIODRIVER");
    else
      setenv("SDL_AUDIODRIVER", savedDriver_.c_str(), 1);
    Settings::Get().Set("audio.device", "auto");
  }
  int Warnings() {
    int n = 0;
    for (const LogLine& l : Log::Captured()) n += l.level == LogLevel::Warning;
    return n;
  }
  std::string savedDriver_;
  Engine engine_;
  HeadlessDriver driver_{engine_, kDt};
};

TEST_F(AudioDeviceChoiceTest, HeadlessAndSimulatedChoiceNeverOpenTheSoundCard) {
  Settings::Get().Set("audio.device", "sdl");
  EXPECT_EQ(Audio::Install(engine_, /*headless=*/true), AudioDeviceKind::Simulated);
  Settings::Get().Set("audio.device", "simulated");
  EXPECT_EQ(Audio::Install(engine_, /*headless=*/false), AudioDeviceKind::Simulated);
}

TEST_F(AudioDeviceChoiceTest, NoSoundCardFallsBackToSimulatedWithOneWarning) {
  // A driver name SDL does not know makes opening the device fail on any machine, with or without
  // a sound card.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Settings::Get().Set("audio.device", "sdl");
  Log::StartCapture();
  EXPECT_EQ(Audio::Install(engine_, /*headless=*/false), AudioDeviceKind::Simulated);
  EXPECT_EQ(Warnings(), 1);
  EXPECT_TRUE(Log::CapturedContains("sound is simulated"));
  Log::StopCapture();

  // The game goes on and its sounds still behave.
  auto* source = GameObject::Create("s")->AddComponent<AudioSource>();
  source->SetClip(Clip(HalfSecond()));
  source->Play();
  driver_.Run(3);
  EXPECT_TRUE(source->IsPlaying());
  driver_.Step();
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioDeviceChoiceTest, MixerGivesEachSourceAChannelAndReportsTheEndOfAClip) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Settings::Get().Set("audio.device", "auto");
  // Asserted because the cast below is valid only when the installed device really is the SDL one.
  ASSERT_EQ(Audio::Install(engine_, /*headless=*/false), AudioDeviceKind::Sdl);
  auto& mixer = static_cast<SdlAudioDevice&>(Audio::Device());
  const int firstChannels = mixer.Channels();

  auto loop = Clip(HalfSecond(), "loop");
  std::vector<AudioSource*> sources;
  // Four sources more than the mixer has channels, all looping so that none ends by itself: the
  // mixer has to add channels instead of cutting a sound off.
  for (int i = 0; i < firstChannels + 4; ++i) {
    auto* s = GameObject::Create("s" + std::to_string(i))->AddComponent<AudioSource>();
    s->SetClip(loop);
    s->SetLoop(true);
    s->Play();
    sources.push_back(s);
  }
  EXPECT_GT(mixer.Channels(), firstChannels);
  for (AudioSource* s : sources) EXPECT_TRUE(s->IsPlaying());
  sources[0]->Pause();
  driver_.Step();
  // A step passes first, to show that a paused voice is not mistaken for a finished one.
  EXPECT_TRUE(sources[0]->IsPaused());
  for (AudioSource* s : sources) s->Stop();
  EXPECT_EQ(mixer.ActiveVoices(), 0u);

  // A short one-shot: the mixer finishes it (the dummy driver plays in real time).
  auto* shot = GameObject::Create("shot")->AddComponent<AudioSource>();
  shot->SetClip(Clip(Wav(1, 8000, 16, 400), "shot"));  // 50 ms
  shot->Play();
  ASSERT_TRUE(shot->IsPlaying());
  // The driver's thread may be kept waiting on a loaded machine: the bound is generous.
  const Uint64 deadline = SDL_GetTicks64() + 30000;
  // The delay gives the audio thread real time to play; the steps let the engine take up the end
  // of the clip.
  while (shot->IsPlaying() && SDL_GetTicks64() < deadline) {
    SDL_Delay(10);
    driver_.Step();
  }
  EXPECT_FALSE(shot->IsPlaying());
  EXPECT_EQ(mixer.ActiveVoices(), 0u);
}
