// The tool's work: render every catalogued clip and write DIR/<Name>.wav where the bytes
// changed, reporting one line per clip; and the command line (`soundgen --out DIR`).
#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/soundgen/Wav.h"

namespace soundgen {

struct ClipReport {
  std::string name;
  WriteResult result;
  double seconds;
  int channels;
};

// Renders and writes all clips into `dir` (created if missing). Throws std::runtime_error when a
// file cannot be written.
std::vector<ClipReport> GenerateAll(const std::filesystem::path& dir, std::ostream& log);

// The command line without the program name. Returns the process exit code: 0 done,
// 1 a file could not be written, 2 bad usage.
int RunCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace soundgen
