// The server's own reading of an uploaded replay: the header checks it makes before anything
// inflates or runs the file, and the step and revive rules it checks in the frames.
#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "ReplayFixture.h"
#include "server/ReplayCheck.h"

namespace rankd::test {
namespace {

// Views the string's bytes without copying them, so the string must outlive every use of the span.
// The callers below keep theirs in a named variable or parameter for that reason.
std::span<const std::uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The header's verdict and, when it passes, the frames'.
std::string Verdict(const std::string& bytes) {
  // The frames are only looked at once the header has passed, because their check needs the header
  // that was read. The prefix therefore tells which stage refused, and a file that passes both
  // yields exactly "frames: " with nothing after it.
  const ReplayHeaderRead read = ReadReplayHeader(Span(bytes));
  if (!read.header) return "header: " + read.reason;
  return "frames: " + CheckReplayFrames(Span(bytes), *read.header);
}

TEST(ReplayCheck, AFairRunPassesAndItsHeaderIsRead) {
  ReplayFixture f;
  // A seed wider than 32 bits, so a reader that dropped the upper half would fail the comparison
  // below.
  f.seed = 0xfeedfacecafebeefull;
  // Late enough for the 20 s revive rule; the table below has frame 1100, at 18.33 s, refused.
  f.revives = {1300};  // 21.7 s in
  const std::string bytes = f.Bytes();
  const ReplayHeaderRead read = ReadReplayHeader(Span(bytes));
  // Must stop the test on failure, since the lines below dereference the header.
  ASSERT_TRUE(read.header) << read.reason;
  EXPECT_EQ(read.header->seed, f.seed);
  EXPECT_EQ(read.header->seconds, 42u);
  EXPECT_EQ(read.header->points, 62u);
  EXPECT_EQ(HashHex(read.header->contentHash), f.HashHex());
  EXPECT_EQ(CheckReplayFrames(Span(bytes), *read.header), "");
}

TEST(ReplayCheck, HostileOrBrokenFilesAreRefusedByName) {
  struct Case {
    const char* name;
    std::function<std::string()> bytes;
    const char* expected;  // the start of the verdict
  };
  // Turns a change to the fixture into a maker of file bytes. Each call starts from a new fixture,
  // so no case sees another's change. The change is captured by value because the parameter is
  // gone by the time the maker runs.
  auto with = [](std::function<void(ReplayFixture&)> change) {
    return [change] {
      ReplayFixture f;
      change(f);
      return f.Bytes();
    };
  };
  // A "frames:" case must get through the header checks first, so it breaks a frame rule alone.
  // The step cases sit one microsecond outside the range: 3,999 against 1/250 s (4,000) and 50,001
  // against 1/20 s (50,000).
  const std::vector<Case> cases{
      {"garbage", [] { return std::string("hello, server"); }, "header: not a replay file"},
      {"empty", [] { return std::string(); }, "header: not a replay file"},
      {"cut in the header", [] { return ReplayFixture().Bytes().substr(0, 30); }, "header: header cut short"},
      {"cut in the frames", [] { auto b = ReplayFixture().Bytes(); return b.substr(0, b.size() - 1); },
       "header: compressed frames of"},
      {"bytes appended", [] { return ReplayFixture().Bytes() + "x"; }, "header: compressed frames of"},
      {"another version", with([](ReplayFixture& f) { f.version = 2; }), "header: format version 2"},
      {"fish 0", with([](ReplayFixture& f) { f.fish = 0; }), "header: fish id 0"},
      {"time beyond its frames", with([](ReplayFixture& f) { f.seconds = 86400; }), "header: result time 86400"},
      {"two revives", with([](ReplayFixture& f) { f.revives = {1300, 1400}; }), "header: 2 revives"},
      {"revive past the end", with([](ReplayFixture& f) { f.revives = {5000}; }), "header: revive at frame 5000"},
      {"declared size differs from the payload's",
       with([](ReplayFixture& f) { f.declaredRaw = 3 * 3000 + 7; }), "header: compressed frames declare"},
      // Zeros compress to almost nothing: the sizes give the bomb away before it is inflated.
      {"inflates past its frames", with([](ReplayFixture& f) { f.padding = 10u << 20; }),
       "header: frame records of"},
      {"inflates past the server's limit",
       with([](ReplayFixture& f) { f.frames = 400'000; f.stepMicros = 20'000; f.seconds = 1; f.padding = 8u << 20; }),
       "header: frame records of"},
      {"a step of a whole second", with([](ReplayFixture& f) { f.bigStepFrame = 100; f.bigStepMicros = 1'000'000; }),
       "frames: frame 100: step of 1000000"},
      {"a step finer than 1/250 s", with([](ReplayFixture& f) { f.bigStepFrame = 5; f.bigStepMicros = 3'999; }),
       "frames: frame 5: step of 3999 microseconds (a game step"},
      {"a step coarser than 1/20 s", with([](ReplayFixture& f) { f.bigStepFrame = 5; f.bigStepMicros = 50'001; }),
       "frames: frame 5: step of 50001"},
      {"revive before 20 s", with([](ReplayFixture& f) { f.revives = {1100}; }), "frames: revive at 18.33"},
      {"trailing frame bytes", with([](ReplayFixture& f) { f.padding = 4; }), "frames: 4 bytes after"},
  };
  for (const Case& c : cases) {
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // the verdict begins with the expected text.
    EXPECT_EQ(Verdict(c.bytes()).rfind(c.expected, 0), 0u) << c.name << ": " << Verdict(c.bytes());
  }
}

TEST(ReplayCheck, PausedFramesAndTheStepBoundsThemselvesPass) {
  // Zero lies below the minimum step yet passes, as it marks a paused frame; the other two show
  // that both bounds are inclusive.
  for (std::uint32_t step : {0u, kMinStepMicros, kMaxStepMicros}) {
    ReplayFixture f;
    f.bigStepFrame = 10;
    f.bigStepMicros = step;
    // Compares the whole verdict, not its start, because a refusal by the frame check would begin
    // with the same text.
    EXPECT_EQ(Verdict(f.Bytes()), "frames: ") << step;
  }
}

}  // namespace
}  // namespace rankd::test
