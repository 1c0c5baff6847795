/*
 * Sends log lines to one process-wide spdlog logger, created on first use, and keeps copies in
 * memory while capture is on. Writing, changing sinks and capturing take the same mutex, so a line
 * reaches the sinks and the capture buffer as one step.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> logger;
  // Kept apart from the logger's sink list so that SetConsole can remove this sink and put the
  // same one back.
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
    // Info is the lowest level ToSpd yields, so each line is flushed as it is written.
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
  return spdlog::level::info;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The text is passed as an argument, not as the format, so braces in it are printed as they are.
  s.logger->log(ToSpd(level), "{}", text);
  if (s.capturing) s.captured.push_back({level, std::string(text)});
}

bool Log::SetFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  try {
    auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
    // The logger's set_pattern reached only the sinks it had at that time, so a later sink needs
    // the pattern itself.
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
  // Removing first makes repeated calls harmless: turning the console on twice still leaves one
  // console sink.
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
  // Captured takes the lock and returns a copy; holding the non-recursive mutex here as well would
  // deadlock.
  for (const LogLine& line : Captured())
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

bool Log::DevelopmentBuild() { return State().development; }
void Log::SetDevelopmentBuild(bool on) { State().development = on; }

}  // namespace engine
