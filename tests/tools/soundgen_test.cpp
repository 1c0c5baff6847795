// The sound generator: WAV encoding, skipping unchanged files, the loop sequencer's wrap-around,
// and the rendered clips themselves (levels, lengths, seamless music loops, determinism).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tools/soundgen/Filters.h"
#include "tools/soundgen/Generator.h"
#include "tools/soundgen/Sequencer.h"
#include "tools/soundgen/Sounds.h"
#include "tools/soundgen/Wav.h"

namespace fs = std::filesystem;
using namespace soundgen;

namespace {

// Low byte first: 34 12 gives 0x1234. The index is unchecked, so the caller must know that at + 1
// lies inside the vector.
std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
// U16 returns 32 unsigned bits, so the upper half can be shifted by 16 without overflowing: 44 AC
// 00 00 gives 0xAC44, which is 44100.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }
std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::string(b.begin() + at, b.begin() + at + 4);
}

// A file that cannot be opened reads as empty rather than throwing, so a missing clip shows up as
// unequal bytes.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An unknown name throws, since there is no definition a reference could be bound to.
const SoundDef& Def(std::string_view name) {
  for (const SoundDef& d : Catalogue()) {
    if (d.name == name) return d;
  }
  throw std::out_of_range(std::string(name));
}

// Each clip is rendered at most once per test process.
const Pcm16& Rendered(std::string_view name) {
  // The transparent std::less<> lets find take a string_view as it is. Map nodes stay where they
  // are on insertion, so references handed out earlier remain valid when more clips are added.
  static std::map<std::string, Pcm16, std::less<>> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(std::string(name), ToPcm16(Def(name).render())).first;
  return it->second;
}

// The folder is named after the running test and the process, so test processes running side by
// side keep apart. It can only be made inside a test, where current_test_info is not null, and two
// in one test would share, and clear, the same folder.
class TempDir {
 public:
  TempDir() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() / ("soundgen_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

TEST(WavEncoding, HeaderFieldsAndLittleEndianSamples) {
  Pcm16 pcm;
  pcm.sampleRate = 44100;
  pcm.channels = 2;
  // The values cover the sign, the byte order and both 16-bit limits: 0x1234 must come out as 34
  // 12 and -32768 as 00 80. Six samples of two bytes make the 12 data bytes after the 44 of the
  // header.
  pcm.samples = {1, -1, 0x1234, -32768, 32767, 0};  // three stereo frames
  const auto b = EncodeWav(pcm);

  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(Tag(b, 0), "RIFF");
  // The RIFF size leaves out its own tag and itself: 56 - 8 = 48.
  EXPECT_EQ(U32(b, 4), b.size() - 8);
  EXPECT_EQ(Tag(b, 8), "WAVE");
  EXPECT_EQ(Tag(b, 12), "fmt ");
  EXPECT_EQ(U32(b, 16), 16u);
  EXPECT_EQ(U16(b, 20), 1u);  // PCM
  EXPECT_EQ(U16(b, 22), 2u);
  EXPECT_EQ(U32(b, 24), 44100u);
  EXPECT_EQ(U32(b, 28), 44100u * 4);  // byte rate
  EXPECT_EQ(U16(b, 32), 4u);          // block align
  EXPECT_EQ(U16(b, 34), 16u);
  EXPECT_EQ(Tag(b, 36), "data");
  EXPECT_EQ(U32(b, 40), 12u);
  const std::vector<std::uint8_t> samples(b.begin() + 44, b.end());
  EXPECT_EQ(samples,
            (std::vector<std::uint8_t>{0x01, 0x00, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00}));
}

TEST(WavEncoding, PcmConversionRoundsAndClamps) {
  Signal s = Signal::Mono(5);
  // 1.5 and -1.5 lie beyond full scale and must stop at the uneven 16-bit limits instead of
  // wrapping round to the other sign.
  s.samples = {0.0f, 0.5f, -0.5f, 1.5f, -1.5f};
  const Pcm16 pcm = ToPcm16(s);
  EXPECT_EQ(pcm.samples, (std::vector<std::int16_t>{0, 16384, -16384, 32767, -32768}));
}

TEST(WriteIfChanged, WritesNewSkipsSameAndRepairsDifferent) {
  TempDir dir;
  const fs::path file = dir.Path() / "sub" / "clip.wav";
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5};

  EXPECT_EQ(WriteIfChanged(file, bytes), WriteResult::Written);  // folder created on the way
  EXPECT_EQ(ReadFile(file), bytes);

  const auto stamp = fs::last_write_time(file);
  // The pause lets the file clock move on; without it a needless rewrite could get the same time
  // stamp and go unnoticed.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(WriteIfChanged(file, bytes), WriteResult::Unchanged);
  EXPECT_EQ(fs::last_write_time(file), stamp);

  // Same size, other content; and a truncated file: both are rewritten.
  for (const std::vector<std::uint8_t>& damaged :
       {std::vector<std::uint8_t>{1, 2, 9, 4, 5}, std::vector<std::uint8_t>{1, 2}}) {
    // The stream is a temporary, closed at the end of this statement, so the damage is in the file
    // before WriteIfChanged looks at it.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    EXPECT_EQ(WriteIfChanged(file, bytes), WriteResult::Written);
    EXPECT_EQ(ReadFile(file), bytes);
  }
  EXPECT_FALSE(fs::exists(dir.Path() / "sub" / "clip.wav.tmp"));
}

TEST(WriteIfChanged, UnwritablePathThrowsNamingIt) {
  TempDir dir;
  // A plain file stands where a folder is needed, so the write must fail even for a user with
  // every permission.
  const fs::path blocker = dir.Path() / "file";
  std::ofstream(blocker) << "x";
  try {
    WriteIfChanged(blocker / "clip.wav", {1, 2});
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("file"), std::string::npos) << e.what();
  }
}

TEST(LoopSequencer, NoteTailWrapsAroundToTheStart) {
  std::vector<float> stereo(2 * 10, 0.0f);
  const std::vector<float> voice = {1, 2, 3, 4, 5};
  // The loop has 10 frames and the voice starts at frame 7: 1, 2, 3 fill frames 7 to 9, then 4 and
  // 5 land on frames 0 and 1. The right channel gets half of each value.
  MixWrapped(stereo, 7, voice, 1.0f, 0.5f);
  const std::vector<float> expected = {4, 2, 5, 2.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0.5f, 2, 1, 3, 1.5f};
  EXPECT_EQ(stereo, expected);
}

TEST(LoopSequencer, LoopLengthAndBeatPositionsAreSampleExact) {
  LoopSong song(128.0, 64);
  // 64 beats at 128 a minute last 64 * 60 / 128 = 30 s, times 44100 frames.
  EXPECT_EQ(song.Frames(), 1323000u);  // 30 s
  EXPECT_EQ(song.FrameAt(0.0), 0u);
  EXPECT_EQ(song.FrameAt(64.0), 0u);     // one loop later is the start again
  EXPECT_EQ(song.FrameAt(1.0), 20672u);  // 20671.875 rounded
  EXPECT_EQ(song.FrameAt(-1.0), song.FrameAt(63.0));
}

TEST(LoopSequencer, HeldNoteAcrossTheSeamIsContinuous) {
  // One sustained note starting just before the end: the loop's first frame must carry it on.
  LoopSong song(120.0, 4);  // 2 s
  song.AddTrack({[](const NoteInfo& n, std::vector<float>& out) {
                   out.resize(static_cast<std::size_t>(n.gate * n.sampleRate));
                   for (std::size_t i = 0; i < out.size(); ++i)
                     out[i] = std::sin(2.0 * 3.14159265 * 220.0 * i / n.sampleRate);
                 },
                 1.0f, 0.0f, 0.0f, 0.0f});
  // Beat 3.5 is 1.75 s into the 2 s loop and the note lasts 0.5 s, so its second half has to come
  // back in the first 11025 frames.
  song.Note(0, 3.5, 1.0, 57);
  MixSettings mix;
  // Without reverb and echo only the note itself sounds, which is what lets the middle be checked
  // for silence.
  mix.reverbReturn = 0.0f;
  mix.echoReturn = 0.0f;
  const Signal s = song.Render(mix);
  const std::size_t n = s.Frames();
  double early = 0.0;  // the note's last quarter second, which falls past the end
  for (std::size_t i = 0; i < 8000; ++i) early = std::max(early, static_cast<double>(std::fabs(s.samples[2 * i])));
  EXPECT_GT(early, 0.5) << "the note's second half was lost";
  // A 220 Hz sine of amplitude 1 moves by at most 2 * pi * 220 / 44100, about 0.031, from one
  // frame to the next, so the limit is roughly two such steps.
  EXPECT_LT(std::fabs(s.samples[0] - s.samples[2 * (n - 1)]), 0.06f);
  EXPECT_NEAR(s.samples[2 * (n / 2)], 0.0f, 1e-6f);  // silent in the middle, where nothing sounds
}

TEST(LoopSequencer, LoopedProcessingCarriesStateAcrossTheSeam) {
  // A slow low-pass over a loop that is loud only at its end: processed as a loop, the start
  // of the output still holds the decaying tail, exactly as an endlessly repeated run would.
  Signal loop = Signal::Stereo(2000);
  for (std::size_t i = 1800; i < 2000; ++i) loop.samples[2 * i] = loop.samples[2 * i + 1] = 1.0f;
  OnePole reference;
  reference.SetCutoff(50.0, kSampleRate);
  std::vector<float> endless;
  // The first two passes settle the filter; the third, from index 4000 on, is the reference for
  // the loop.
  for (int rep = 0; rep < 3; ++rep) {
    for (std::size_t i = 0; i < 2000; ++i) endless.push_back(reference.Process(loop.samples[2 * i]));
  }
  // Warming up on the whole loop, or on its last 800 frames (longer than the filter's memory).
  for (double warmUp : {kLoopWarmUpSeconds, 800.0 / kSampleRate}) {
    SCOPED_TRACE(warmUp);
    Signal processed = loop;
    OnePole a;
    a.SetCutoff(50.0, kSampleRate);
    ProcessLooped(
        processed, [&](float& l, float& r) { r = l = a.Process(l); }, warmUp);
    // The input is silent at frame 0, so a filter starting there from rest would give nothing. A
    // value this high has to come from the loud last 200 frames.
    EXPECT_GT(processed.samples[0], 0.05f);
    for (std::size_t i = 0; i < 2000; i += 97) EXPECT_NEAR(processed.samples[2 * i], endless[4000 + i], 2e-3f) << i;
  }
}

TEST(Clips, CatalogueNamesEveryClipOnceWithItsKind) {
  std::map<std::string, SoundKind> names;
  // emplace returns false for a name already present, so a duplicate fails here; the comparison of
  // the maps below would not show it.
  for (const SoundDef& d : Catalogue()) EXPECT_TRUE(names.emplace(std::string(d.name), d.kind).second) << d.name;
  const std::map<std::string, SoundKind> expected = {
      {"Ui_Btn001", SoundKind::Effect}, {"Point_001", SoundKind::Effect},   {"Die_001", SoundKind::Effect},
      {"Drag_001", SoundKind::Effect},  {"Random_001", SoundKind::Effect},  {"Gift_001", SoundKind::Effect},
      {"NewBest_001", SoundKind::Effect}, {"BGM_001", SoundKind::Music},    {"BGM_Ingame001", SoundKind::Music}};
  EXPECT_EQ(names, expected);
}

TEST(Clips, LevelsAndLengths) {
  struct Range {
    std::string_view name;
    double minSeconds, maxSeconds;
  };
  const Range kRanges[] = {{"Ui_Btn001", 0.03, 0.2}, {"Point_001", 0.2, 1.0},      {"Die_001", 0.5, 2.5},
                           {"Drag_001", 0.15, 0.6},  {"Random_001", 0.8, 2.5},     {"Gift_001", 0.8, 3.0},
                           {"NewBest_001", 1.0, 3.0},
                           {"BGM_001", 20.0, 40.0},  {"BGM_Ingame001", 20.0, 40.0}};
  for (const Range& r : kRanges) {
    SCOPED_TRACE(std::string(r.name));
    const Pcm16& pcm = Rendered(r.name);
    const bool music = Def(r.name).kind == SoundKind::Music;
    EXPECT_EQ(pcm.sampleRate, 44100);
    EXPECT_EQ(pcm.channels, music ? 2 : 1);
    const double seconds = static_cast<double>(pcm.Frames()) / pcm.sampleRate;
    EXPECT_GE(seconds, r.minSeconds);
    EXPECT_LE(seconds, r.maxSeconds);

    int peak = 0;
    double sumSquares = 0.0;
    for (std::int16_t v : pcm.samples) {
      peak = std::max(peak, std::abs(static_cast<int>(v)));
      sumSquares += static_cast<double>(v) * v;
    }
    const double peakDb = 20.0 * std::log10(peak / 32768.0);
    // The mean square is already a power, hence 10 times the logarithm here and 20 times for the
    // peak above.
    const double rmsDb = 10.0 * std::log10(sumSquares / static_cast<double>(pcm.samples.size()) / (32768.0 * 32768.0));
    EXPECT_LT(peak, 32767) << "clipped";
    // Full scale is 0 dB, so -1 dB is a peak near 29205, and the tolerance admits about 28200 to
    // 30200.
    EXPECT_NEAR(peakDb, -1.0, 0.3);
    EXPECT_GT(rmsDb, -30.0) << "too quiet to be more than a blip";
    if (!music) {
      // A one-shot starts and ends in silence, so it never clicks when started or cut.
      EXPECT_LE(std::abs(pcm.samples.front()), 64);
      // The end must be exactly zero, while the first sample may already be on its way, by up to
      // 64 of 32768 levels or about 0.2 %.
      EXPECT_EQ(pcm.samples.back(), 0);
    }
  }
}

TEST(Clips, MusicLoopsAreSeamless) {
  for (std::string_view name : {"BGM_001", "BGM_Ingame001"}) {
    SCOPED_TRACE(std::string(name));
    const Pcm16& pcm = Rendered(name);
    const std::size_t frames = pcm.Frames();
    // Keeps the two 2048-frame windows below from overlapping, and the unsigned frames - kWindow
    // from wrapping below zero.
    ASSERT_GT(frames, 8192u);
    for (std::size_t c = 0; c < 2; ++c) {
      // Frames are interleaved: channel c of frame i is at 2 * i + c, so the right sample of frame
      // 3 is at 7.
      auto at = [&](std::size_t i) { return pcm.samples[2 * i + c] / 32768.0; };
      // The step from the last frame to the first is an ordinary step of this music.
      double sumSteps = 0.0;
      // Starting at 1 leaves the step across the seam out of the average it is measured against.
      for (std::size_t i = 1; i < frames; ++i) sumSteps += (at(i) - at(i - 1)) * (at(i) - at(i - 1));
      const double rmsStep = std::sqrt(sumSteps / static_cast<double>(frames - 1));
      const double seamStep = std::fabs(at(0) - at(frames - 1));
      EXPECT_LT(seamStep, 3.0 * rmsStep) << "seam " << seamStep << " vs typical step " << rmsStep;

      // No offset jump: the mean level just before and just after the seam agree.
      constexpr std::size_t kWindow = 2048;
      double before = 0.0, after = 0.0, whole = 0.0;
      for (std::size_t i = 0; i < kWindow; ++i) {
        before += at(frames - kWindow + i);
        after += at(i);
      }
      for (std::size_t i = 0; i < frames; ++i) whole += at(i);
      EXPECT_LT(std::fabs(before - after) / kWindow, 0.02);
      // The mean over the whole loop shows a constant offset, which the window comparison misses
      // because it would be the same on both sides of the seam.
      EXPECT_LT(std::fabs(whole / static_cast<double>(frames)), 0.002);
    }
  }
}

TEST(Generator, WritesExactlyTheCatalogueDeterministically) {
  TempDir dir;
  std::ostringstream log;
  const auto first = GenerateAll(dir.Path(), log);

  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.Path())) files.insert(entry.path().filename().string());
  std::set<std::string> expected;
  for (const SoundDef& d : Catalogue()) expected.insert(std::string(d.name) + ".wav");
  // Comparing whole sets catches a stray file as well as a missing clip.
  EXPECT_EQ(files, expected);

  for (const ClipReport& r : first) {
    SCOPED_TRACE(r.name);
    // The folder started empty, so no clip can be reported as unchanged.
    EXPECT_EQ(r.result, WriteResult::Written);
    EXPECT_NE(log.str().find(r.name), std::string::npos);
    // A second render (the cache) gives the very same bytes.
    EXPECT_TRUE(ReadFile(dir.Path() / (r.name + ".wav")) == EncodeWav(Rendered(r.name)));
  }
}

TEST(Generator, CommandLineUsageAndErrors) {
  struct Case {
    std::vector<std::string_view> args;
    int code;
    std::string_view message;
  };
  // An --out without a value, with an empty one or given twice is reported as an unexpected
  // argument; only a command line without arguments gets the message about the missing option.
  const Case kCases[] = {
      {{}, 2, "missing --out"},
      {{"--out"}, 2, "unexpected argument '--out'"},
      {{"--out", ""}, 2, "unexpected argument"},
      {{"--out", "a", "--out", "b"}, 2, "unexpected argument '--out'"},
      {{"--loud"}, 2, "unexpected argument '--loud'"},
  };
  for (const Case& c : kCases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine(c.args, out, err), c.code);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("usage: soundgen --out DIR"), std::string::npos);
  }

  TempDir dir;
  // The arguments are well formed this time and the work itself fails, which gives code 1 instead
  // of 2.
  std::ofstream(dir.Path() / "taken") << "a file, not a folder";
  // A named string, because args holds only views: a view of a temporary would dangle by the time
  // RunCommandLine reads it.
  const std::string target = (dir.Path() / "taken").string();
  const std::vector<std::string_view> args = {"--out", target};
  std::ostringstream out, err;
  EXPECT_EQ(RunCommandLine(args, out, err), 1);
  EXPECT_NE(err.str().find("soundgen: cannot"), std::string::npos) << err.str();
}
