// The WAV file writer: 16-bit PCM RIFF encoding, and writing a file only when its bytes change
// (the build runs the generator on every clean build; unchanged clips keep their timestamps).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/soundgen/Signal.h"

namespace soundgen {

// The complete file: 44-byte canonical header ("RIFF", "WAVE", "fmt " PCM, "data") and samples.
std::vector<std::uint8_t> EncodeWav(const Pcm16& pcm);

enum class WriteResult { Written, Unchanged };

// Writes `bytes` to `path` unless the file already holds exactly those bytes. The file is
// replaced through a temporary sibling, so an interrupted run never leaves half a clip.
// Throws std::runtime_error naming the path when the file cannot be written.
WriteResult WriteIfChanged(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace soundgen
