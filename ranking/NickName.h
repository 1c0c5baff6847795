#pragma once
// The rule a player's name on the ranking follows, in one place for the server (which refuses
// other names) and the game (whose name field checks it before anything is sent).
#include <cstddef>
#include <optional>
#include <string_view>

namespace rankd {

constexpr std::size_t kMaxNickNameChars = 24;
// Combining marks one character may carry (Vietnamese and most scripts need two or three).
inline constexpr int kMaxMarksPerCharacter = 4;

// Number of code points when text is valid UTF-8 without control, format (zero-width,
// bidirectional controls), separator, private-use, unassigned or noncharacter code points, with
// at most kMaxMarksPerCharacter combining marks on one character and at least one visible
// character; nullopt otherwise.
std::optional<std::size_t> CountNickNameCharacters(std::string_view text);

// 1 to kMaxNickNameChars characters under the rule above.
bool IsValidNickName(std::string_view text);

}  // namespace rankd
