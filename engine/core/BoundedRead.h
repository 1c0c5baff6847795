#pragma once
// The one way the engine reads a whole file from outside (the preference store, its key, the
// settings file, every asset, fonts, images): regular files only, checked after a non-blocking
// open so that a FIFO or a device never hangs the game, and at most a size cap per kind of file,
// so that a link to an endless device cannot exhaust memory. Errors name the file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Size caps of the kinds of file the engine reads.
namespace read_limit {
inline constexpr std::size_t kStore = 1u << 20;     // the preference store
inline constexpr std::size_t kKey = 4096;           // a key file
inline constexpr std::size_t kSettings = 1u << 20;  // a settings file
inline constexpr std::size_t kText = 16u << 20;     // templates, tables, string files
inline constexpr std::size_t kMedia = 64u << 20;    // sound clips, fonts, images
}  // namespace read_limit

enum class ReadStatus { Ok, Missing, Failed };

// Reads the whole file into `out`. Missing: there is no such file (nothing logged by callers
// that expect that). Failed: `error` says why, naming the file (cannot open, not a regular file,
// larger than `maxBytes`, a read error).
ReadStatus ReadBoundedFile(const std::filesystem::path& path, std::size_t maxBytes,
                           std::vector<std::uint8_t>& out, std::string& error);

}  // namespace engine
