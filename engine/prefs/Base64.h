#pragma once
// Base64 text with the standard alphabet and padding (libsodium). Used for binary values kept
// in the preference store and for the per-install key file.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::string EncodeBase64(std::span<const std::uint8_t> bytes);
// Nothing when the text is not complete, padded, standard-alphabet Base64 (no whitespace).
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

}  // namespace engine
