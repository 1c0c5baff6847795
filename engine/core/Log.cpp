/*
 * Turns every message into one escaped line and hands it to a single spdlog logger, keeping a copy
 * in memory while capture is on. Write escapes first, then takes the lock in LogState, logs, and
 * appends to the captured lines. The sink and capture functions take the same lock, so sinks are
 * not swapped while a line is being written. The state is built on the first call that needs it,
 * with the console as its only sink.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <memory>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<spdlog::sinks::sink> console;
  bool capturing = false;
  std::vector<LogLine> captured;
#ifdef REEF_DEVELOPMENT
  bool development = true;
#else
  bool development = false;
#endif

  LogState() {
    console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    logger = std::make_shared<spdlog::logger>("reef", console);
    logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
    logger->set_level(spdlog::level::info);
    // Flushing from info upwards pushes each line out at once, so the last lines before a crash
    // are not left in a buffer.
    logger->flush_on(spdlog::level::info);
  }
};

LogState& State() {
  static LogState state;
  return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  // Reached only by a value outside the enumerators, which is logged as info.
  return spdlog::level::info;
}

// Length of the well-formed UTF-8 sequence at the start of `s` (shortest form, no surrogates,
// at most U+10FFFF), or 0.
size_t Utf8Length(std::string_view s, char32_t& code) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  // The lead byte gives the length: 0xE2 means 3 bytes, while a continuation byte such as 0x80
  // gives 0 and is rejected. The caller must pass a non-empty view, since byte(0) is read
  // unchecked.
  size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (n == 0 || lead > 0xF4 || s.size() < n) return 0;
  // The mask keeps the payload bits of the lead byte. For E2 80 A8, n is 3 and the mask 0x0F, so
  // code goes 0x2, 0x80, 0x2028.
  code = lead & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Smallest code point that needs each length, indexed by n. C0 80 decodes to 0, below 0x80, so
  // this overlong form is refused.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string EscapeForLog(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text.front());
    size_t taken = 1;
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += fmt::format("\\x{:02x}", c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      char32_t code = 0;
      taken = Utf8Length(text, code);
      // Only the one bad byte is consumed, so decoding picks up again at the next byte and a valid
      // character after it survives.
      if (taken == 0) {
        out += fmt::format("\\x{:02x}", c);
        taken = 1;
      } else if (code <= 0x9F || code == 0x2028 || code == 0x2029) {
        out += fmt::format("\\u{:04x}", static_cast<std::uint32_t>(code));
      } else {
        out.append(text.substr(0, taken));
      }
    }
    text.remove_prefix(taken);
  }
  return out;
}

void Log::Write(LogLevel level, std::string_view raw) {
  const std::string text = EscapeForLog(raw);
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The text is passed as an argument, not as the format, so braces inside it are printed as they
  // are.
  s.logger->log(ToSpd(level), "{}", text);
  if (s.capturing) s.captured.push_back({level, text});
}

bool Log::SetFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  try {
    auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
    // A new sink starts with spdlog's default pattern, because the constructor's set_pattern
    // reached only the sinks present then.
    file->set_pattern("[%H:%M:%S.%e] [%l] %v");
    s.logger->sinks().push_back(file);
    return true;
  } catch (const spdlog::spdlog_ex&) {
    return false;
  }
}

void Log::SetConsole(bool on) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  auto& sinks = s.logger->sinks();
  // Erasing first makes repeated calls harmless: switching on twice still leaves one console sink.
  std::erase(sinks, s.console);
  if (on) sinks.insert(sinks.begin(), s.console);
}

void Log::StartCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.capturing = true;
  s.captured.clear();
}

void Log::StopCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.capturing = false;
  s.captured.clear();
}

std::vector<LogLine> Log::Captured() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.captured;
}

bool Log::CapturedContains(std::string_view text) {
  // Captured() takes the lock itself and returns a copy, so this function must not hold the
  // non-recursive mutex. Lines are stored escaped, so a line break has to be searched for as a
  // backslash and an n.
  for (const LogLine& line : Captured())
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

bool Log::DevelopmentBuild() { return State().development; }
void Log::SetDevelopmentBuild(bool on) { State().development = on; }

}  // namespace engine
