// A failing dependency logs a line a second with a count, not a line per request.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "server/ErrorTally.h"

namespace rankd {
namespace {

std::vector<std::string> ErrorLines() {
  std::vector<std::string> out;
  for (const auto& l : engine::Log::Captured()) {
    if (l.level == engine::LogLevel::Error) out.push_back(l.text);
  }
  return out;
}

TEST(ErrorTally, LogsTheFirstErrorThenACountASecond) {
  double now = 100;
  ErrorTally tally("redis", [&] { return now; });
  engine::Log::StartCapture();
  for (int i = 0; i < 1000; ++i) {
    tally.Note("connect failed " + std::to_string(i));
    now += 0.0005;  // 1000 errors in half a second
  }
  tally.Flush();  // its second has not passed: nothing yet
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{"rankd: redis: connect failed 0"});
  now += 0.6;
  tally.Flush();
  tally.Flush();  // nothing more was counted
  now += 5;
  tally.Note("back and failing again");  // a quiet second: logged at once
  const std::vector<std::string> lines = ErrorLines();
  engine::Log::StopCapture();
  EXPECT_EQ(lines, (std::vector<std::string>{
                              "rankd: redis: connect failed 0",
                              "rankd: redis: 999 more error(s) in the last second, the last: connect failed 999",
                              "rankd: redis: back and failing again",
                          }));
}

}  // namespace
}  // namespace rankd
