#pragma once
// The engine's log: information, warning and error over spdlog, to the console and optionally a
// file. Tests read what was logged through the capture sink. Never log keys or secrets.
// Every line is escaped on its way in (EscapeForLog), so text from outside (server replies, file
// contents, names) can neither break a line nor forge one.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// `text` as one printable line: valid UTF-8 stays as it is; line breaks, tabs and other control
// characters (C0, DEL, C1, U+2028/U+2029), bytes that are not UTF-8 and the backslash itself
// become escapes (\n, \x00, \u2028, \\).
std::string EscapeForLog(std::string_view text);

class Log {
 public:
  template <typename... Args>
  static void Info(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Warning(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Error(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }
  // A warning that only development builds print (a missing table row, for example).
  template <typename... Args>
  static void DevWarning(fmt::format_string<Args...> f, Args&&... args) {
    if (DevelopmentBuild()) Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }

  // Writes one line: `text` goes through EscapeForLog first.
  static void Write(LogLevel level, std::string_view text);

  // Adds a file sink (appending); false when the file cannot be opened.
  static bool SetFile(const std::string& path);
  // Console output on or off (tests and benchmarks keep it quiet).
  static void SetConsole(bool on);

  // Capture: every line written from now on is kept in memory until StopCapture.
  static void StartCapture();
  static void StopCapture();
  static std::vector<LogLine> Captured();
  static bool CapturedContains(std::string_view text);

  static bool DevelopmentBuild();
  static void SetDevelopmentBuild(bool on);
};

}  // namespace engine
