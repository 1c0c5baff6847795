// The replay file: what is written reads back exactly, a long run stays small, and the reader
// refuses every malformed file with the reason it names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include "replay/ReplayFile.h"

namespace {

using reef::DecodeReplay;
using reef::EncodeReplay;
using reef::Replay;
using reef::ReplayRefusal;

// A run as a player makes it: 60 frames a second with a little jitter of the clock, a finger
// that drags in whole pixels, rests now and then, and one revive.
Replay PlayedRun(std::size_t frames, unsigned seed = 1) {
  // The fixed default seed makes the run repeatable, so a failed size or round-trip check can be
  // reproduced with the same build.
  std::mt19937 rng(seed);
  Replay r;
  for (std::size_t i = 0; i < r.contentHash.size(); ++i) r.contentHash[i] = static_cast<std::uint8_t>(i * 7);
  r.seed = 0x1234'5678'9abc'def0ull;
  r.fishId = 12;
  r.flags = Replay::kFlagTutorial;
  r.sensitivity = 0.16f;
  // Half the frame count stays a valid index even for the shortest run: 600 frames give 300, one
  // frame gives 0.
  r.revives = {static_cast<std::uint32_t>(frames / 2)};
  r.result = {180, 444, 175, "AiShark_B"};
  std::normal_distribution<float> jitter(0, 40), push(0, 1.5f);
  float vx = 0, vy = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    // Four seconds of rest in every sixteen: frames 720 to 959 rest, then 1680 to 1919. A run of
    // 720 frames or fewer has no rest at all.
    const bool resting = (i / 240) % 4 == 3;
    // The speed is a random walk held within 12 either way, so neighbouring frames resemble each
    // other as in a real drag. A rest resets it to 0, and the walk starts again from there.
    vx = resting ? 0 : std::clamp(vx + push(rng), -12.0f, 12.0f);
    vy = resting ? 0 : std::clamp(vy + push(rng), -12.0f, 12.0f);
    // 16667 microseconds is one frame at 60 a second. Rounding before the multiplication keeps the
    // steering on whole multiples of kSteerUnits.
    r.frames.push_back({static_cast<std::uint32_t>(16667 + std::lround(jitter(rng))),
                        static_cast<std::int32_t>(std::lround(vx)) * Replay::kSteerUnits,
                        static_cast<std::int32_t>(std::lround(vy)) * Replay::kSteerUnits});
  }
  return r;
}

// Compares field by field and exactly, floats included, so a NaN sensitivity would never match. A
// field added to Replay has to be added here too, or the round-trip test will not notice its loss.
bool Same(const Replay& a, const Replay& b) {
  return a.contentHash == b.contentHash && a.seed == b.seed && a.fishId == b.fishId && a.flags == b.flags &&
         a.sensitivity == b.sensitivity && a.revives == b.revives && a.result == b.result && a.frames == b.frames;
}

TEST(ReplayFile, WhatIsWrittenReadsBackExactly) {
  Replay r = PlayedRun(5000);
  // 1 << 24 is the last steering value accepted in either direction; the table of malformed files
  // refuses one more than that.
  r.frames[17] = {0, -(1 << 24), 1 << 24};  // a paused frame and the steering at its bounds
  r.frames[18] = {333334, 1 << 24, -(1 << 24)};
  const auto read = DecodeReplay(EncodeReplay(r));
  ASSERT_TRUE(read) << read.reason;
  EXPECT_TRUE(Same(read.replay, r));

  // The smallest run: one frame, no revive and a default result, so the empty list and the empty
  // hit name make the round trip too.
  Replay bare = PlayedRun(1);
  bare.revives.clear();
  bare.result = {};
  const auto one = DecodeReplay(EncodeReplay(bare));
  ASSERT_TRUE(one) << one.reason;
  EXPECT_TRUE(Same(one.replay, bare));
}

TEST(ReplayFile, ThreeMinutesAtSixtyFramesASecondStayWithinFortyKilobytes) {
  // 10,800 frames in 40,960 bytes leave under 3.8 bytes a frame, header included.
  const auto bytes = EncodeReplay(PlayedRun(3 * 60 * 60));
  EXPECT_LE(bytes.size(), 40u * 1024) << bytes.size() << " bytes";
  std::printf("a three-minute run at 60 frames a second: %zu bytes\n", bytes.size());
}

TEST(ReplayFile, EveryMalformedFileIsRefusedWithItsReason) {
  const Replay good = PlayedRun(600);
  const auto bytes = EncodeReplay(good);
  // Offsets of the fixed header: magic 0, version 4, flags 6, fish 7, hash 8, seed 40,
  // sensitivity 48, frames 52, seconds 56, points 60, near misses 64, hit length 68.
  auto patched = [&](std::size_t at, std::vector<std::uint8_t> with) {
    // Overwrites bytes of a copy in place, so the length stays the same and the new bytes must fit
    // inside the file. Numbers are given low byte first: {1, 0, 0x80, 0} at 52 is a frame count of
    // 8,388,609.
    auto b = bytes;
    std::copy(with.begin(), with.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  // Changes the run and encodes it again, which is the way to reach the frames, as they are
  // compressed. It relies on EncodeReplay writing out-of-range values without refusing them.
  auto edited = [&](std::function<void(Replay&)> edit) {
    Replay r = good;
    edit(r);
    return EncodeReplay(r);
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    ReplayRefusal refusal;
    const char* says;
  };
  const float nan = std::nanf("");
  // Each case breaks one thing in a good file, so that the refusal can only come from that. This
  // is why clearing the frames also clears the revives: the one at frame 300 would be out of range
  // as well. The header cut at 30 bytes ends inside the content hash.
  const std::vector<Case> cases = {
      {"empty", {}, ReplayRefusal::TooShort, "no header"},
      {"another magic", patched(0, {'P', 'K'}), ReplayRefusal::BadMagic, "not a replay"},
      {"version 2", patched(4, {2, 0}), ReplayRefusal::BadVersion, "version 2"},
      {"unknown flag", patched(6, {0x81}), ReplayRefusal::BadField, "flags"},
      {"fish 0", patched(7, {0}), ReplayRefusal::BadField, "fish id 0"},
      {"fish 31", patched(7, {31}), ReplayRefusal::BadField, "fish id 31"},
      {"sensitivity NaN", edited([&](Replay& r) { r.sensitivity = nan; }), ReplayRefusal::BadField, "sensitivity"},
      {"sensitivity 0", edited([](Replay& r) { r.sensitivity = 0; }), ReplayRefusal::BadField, "sensitivity"},
      {"no frames", edited([](Replay& r) { r.frames.clear(); r.revives.clear(); }), ReplayRefusal::BadField, "frame count 0"},
      {"too many frames", patched(52, {1, 0, 0x80, 0}), ReplayRefusal::BadField, "frame count"},
      {"a day in 600 frames", edited([](Replay& r) { r.result.seconds = 86400; }), ReplayRefusal::BadField, "result time"},
      {"points beyond the frames", edited([](Replay& r) { r.result.points = 1'000'000; }), ReplayRefusal::BadField, "points"},
      {"a long hit name", patched(68, {200}), ReplayRefusal::BadField, "hit name"},
      {"an unprintable hit name", edited([](Replay& r) { r.result.hit = "A\nB"; }), ReplayRefusal::BadField, "unprintable"},
      {"two revives", edited([](Replay& r) { r.revives = {10, 20}; }), ReplayRefusal::BadField, "2 revives"},
      {"a revive past the end", edited([](Replay& r) { r.revives = {600}; }), ReplayRefusal::BadField, "revive at frame 600"},
      {"a step of 1 s", edited([](Replay& r) { r.frames[5].stepMicros = 1'000'000; }), ReplayRefusal::BadFrame, "frame 5: step"},
      {"steering beyond range", edited([](Replay& r) { r.frames[9].steerX = (1 << 24) + 1; }), ReplayRefusal::BadFrame, "frame 9: steering"},
      {"cut in the frames", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 3), ReplayRefusal::TooShort, "cut short"},
      {"cut in the header", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 30), ReplayRefusal::TooShort, "header cut short"},
      {"a byte more", [&] { auto b = bytes; b.push_back(0); return b; }(), ReplayRefusal::TrailingBytes, "after the frames"},
      {"damaged compression", [&] { auto b = bytes; b[b.size() - 20] ^= 0xFF; b[b.size() - 21] ^= 0xFF; return b; }(),
       ReplayRefusal::BadPayload, "compressed frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = DecodeReplay(c.file);
    // BadField covers many of the cases, so the reason text is checked as well to show that the
    // intended field was refused.
    EXPECT_EQ(read.refusal, c.refusal) << read.reason;
    EXPECT_NE(read.reason.find(c.says), std::string::npos) << read.reason;
  }
}

}  // namespace
