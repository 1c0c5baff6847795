#pragma once
// The preference store's 32-byte secret key: parsed from the settings (64 hex digits or Base64)
// or kept in a per-install key file created once with owner-only permissions. The bytes are
// wiped when the key is destroyed. Never log or show a key.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class PrefsKey {
 public:
  static constexpr size_t kSize = 32;

  PrefsKey() = default;
  PrefsKey(const PrefsKey& other) = default;
  PrefsKey& operator=(const PrefsKey& other) = default;
  ~PrefsKey();

  // 64 hex digits (either case) or Base64 of 32 bytes, surrounding whitespace ignored.
  static std::optional<PrefsKey> Parse(std::string_view text);
  static PrefsKey Random();

  const std::uint8_t* Data() const { return bytes_.data(); }
  // 64 lower-case hex digits: the key file's content.
  std::string ToHex() const;

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};

// Reads the key file, or creates it (mode 0600) with a random key when it does not exist yet.
// A file that other users can read is narrowed to 0600 with a warning. Nothing (and an error
// logged) when the file cannot be read or created, or does not hold a key.
std::optional<PrefsKey> LoadOrCreateKeyFile(const std::filesystem::path& file);

}  // namespace engine
