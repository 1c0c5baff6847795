/*
 * Converts bytes to padded Base64 and back through libsodium; empty input gives empty output in
 * both directions.
 */
#include "engine/prefs/Base64.h"

#include <sodium.h>

namespace engine {

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
  constexpr int variant = sodium_base64_VARIANT_ORIGINAL;
  if (bytes.empty()) return {};
  // The encoded length includes the terminating zero that libsodium writes.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), variant);
  // Three bytes need a buffer of 5, four characters and the zero, which is dropped here.
  text.resize(text.size() - 1);
  return text;
}

std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return std::vector<std::uint8_t>{};
  // An upper bound, since padding yields fewer bytes: "TQ==" reserves 3 and decodes to 1, so the
  // vector is trimmed to the reported length afterwards.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  if (end != text.data() + text.size()) return std::nullopt;  // stopped at a foreign character
  bytes.resize(length);
  return bytes;
}

}  // namespace engine
