#pragma once
// The rule a player's name on the ranking follows, in one place for the server (which refuses
// other names) and the game (whose name field checks it before anything is sent).
#include <cstddef>
#include <optional>
#include <string_view>

namespace rankd {

constexpr std::size_t kMaxNickNameChars = 24;

// Number of code points when text is valid UTF-8 without control or format characters
// (zero-width, bidirectional controls) and with at least one visible character; nullopt otherwise.
std::optional<std::size_t> CountNickNameCharacters(std::string_view text);

// 1 to kMaxNickNameChars characters under the rule above.
bool IsValidNickName(std::string_view text);

}  // namespace rankd
