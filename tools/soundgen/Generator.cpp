/*
 * Turns a command line into a pass over the sound catalogue that renders, encodes and writes one
 * clip at a time. Arguments are checked in full before anything is rendered, so wrong usage writes
 * no file. An exception midway leaves the clips already written in place. The exit code is 0 for
 * success or help, 1 for an exception and 2 for wrong usage.
 */
#include "tools/soundgen/Generator.h"

#include <cstdio>
#include <exception>

#include "tools/soundgen/Sounds.h"

namespace soundgen {
namespace {

constexpr std::string_view kUsage = "usage: soundgen --out DIR\n  writes the game's sound clips as DIR/<Name>.wav\n";

std::string Describe(const ClipReport& r) {
  char line[160];
  // The text is cut at 159 characters if a name is very long.
  std::snprintf(line, sizeof line, "%-14s %6.2f s %-6s %s", r.name.c_str(), r.seconds,
                r.channels == 2 ? "stereo" : "mono", r.result == WriteResult::Written ? "written" : "unchanged");
  return line;
}

}  // namespace

std::vector<ClipReport> GenerateAll(const std::filesystem::path& dir, std::ostream& log) {
  std::vector<ClipReport> reports;
  for (const SoundDef& def : Catalogue()) {
    const Signal signal = def.render();
    const auto bytes = EncodeWav(ToPcm16(signal));
    const WriteResult result = WriteIfChanged(dir / (std::string(def.name) + ".wav"), bytes);
    reports.push_back(ClipReport{std::string(def.name), result, signal.Seconds(), signal.channels});
    log << Describe(reports.back()) << '\n';
  }
  return reports;
}

int RunCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  std::filesystem::path dir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      out << kUsage;
      return 0;
    }
    // A repeated --out, one without a value or one with an empty value fails this test and is
    // reported as unexpected.
    if (args[i] == "--out" && i + 1 < args.size() && !args[i + 1].empty() && dir.empty()) {
      dir = args[++i];
      continue;
    }
    err << "soundgen: unexpected argument '" << args[i] << "'\n" << kUsage;
    return 2;
  }
  if (dir.empty()) {
    err << "soundgen: missing --out DIR\n" << kUsage;
    return 2;
  }
  try {
    std::size_t written = 0;
    // Unchanged clips are not counted, so a repeat run with identical output reports 0 of 8.
    for (const ClipReport& r : GenerateAll(dir, out)) written += r.result == WriteResult::Written ? 1 : 0;
    out << "soundgen: " << written << " of " << Catalogue().size() << " clips written to " << dir.string() << '\n';
    return 0;
  } catch (const std::exception& e) {
    err << "soundgen: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace soundgen
