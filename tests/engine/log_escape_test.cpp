// Every logged line is one printable line, whatever the text from outside held.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"

namespace {

TEST(LogEscape, ControlBytesLineBreaksAndBrokenUtf8BecomeEscapes) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain text 123", "plain text 123"},
      {"물고기 \xF0\x9F\x90\x9F", "물고기 \xF0\x9F\x90\x9F"},  // valid UTF-8 stays readable
      {"ok\n2027-01-03 [error] forged", "ok\\n2027-01-03 [error] forged"},
      {"a\rb\tc", "a\\rb\\tc"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {"del\x7f", "del\\x7f"},
      {"\xff\xfe", "\\xff\\xfe"},                      // not UTF-8
      {"\xC0\xAF", "\\xc0\\xaf"},                      // overlong form of '/'
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},             // a surrogate
      {"cut \xE2\x82", "cut \\xe2\\x82"},              // a sequence cut short
      {"c1 \xC2\x85 next", "c1 \\u0085 next"},         // NEL, a line break of its own
      {"ls \xE2\x80\xA8 ps \xE2\x80\xA9", "ls \\u2028 ps \\u2029"},
      {"back\\slash", "back\\\\slash"},                // so an escape cannot be faked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(engine::EscapeForLog(c.in), c.out);
  }
}

TEST(LogEscape, AReplyWithLineBreaksIsLoggedAsOneLine) {
  engine::Log::StartCapture();
  engine::Log::Info("OnCompleteScore {}", std::string("{\"r\":1}\n[error] prefs: forged") + '\0');
  const std::vector<engine::LogLine> lines = engine::Log::Captured();
  engine::Log::StopCapture();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "OnCompleteScore {\"r\":1}\\n[error] prefs: forged\\x00");
}

}  // namespace
