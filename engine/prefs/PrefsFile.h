#pragma once
// The preference store's file format. A file is
//   "RDPREFS" + format version (8 bytes, also authenticated) | nonce (24) | sealed payload,
// sealed with XChaCha20-Poly1305 under the store's key, with a fresh random nonce on every write.
// The payload lists the entries: count, then per entry its type, key and value (little-endian).
// Used by SecurePrefs; tests use it to craft files.
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/prefs/PrefsKey.h"

namespace engine {

using PrefValue = std::variant<int, float, bool, std::string>;
using PrefEntries = std::map<std::string, PrefValue, std::less<>>;

std::vector<std::uint8_t> EncodePrefEntries(const PrefEntries& entries);
// False when the bytes do not hold a well-formed entry list (nothing is read past them).
bool DecodePrefEntries(std::span<const std::uint8_t> bytes, PrefEntries& out);

std::vector<std::uint8_t> SealPrefsPayload(std::span<const std::uint8_t> payload, const PrefsKey& key);

enum class UnsealStatus { Ok, NotAuthentic };
// NotAuthentic when the header is foreign, the file is cut short, the key is another one or any
// byte was changed.
UnsealStatus UnsealPrefsFile(std::span<const std::uint8_t> file, const PrefsKey& key,
                             std::vector<std::uint8_t>& payload);

}  // namespace engine
