#pragma once
// Puts a completely written file in place under a name that must not exist yet: the file
// appears whole or not at all, and a file that appeared meanwhile wins. The desktop links it in;
// the browser build (whose file system has no links, and one page per store) renames it.
// Used by the preference store's key file.
#include <filesystem>

namespace engine {

// 0 when `from` now also stands at `to`; otherwise the errno (EEXIST when `to` was there).
// `from` is left in place either way; the caller removes it.
int PlaceNewFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace engine
