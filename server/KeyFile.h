#pragma once
// A player's signing key on disk for manual testing: the base64url of the 32-byte seed on one
// line, created with owner-only permissions and refused when others may read it.
#include <optional>
#include <string>

#include "ranking/RequestSigning.h"

namespace rankd {

// Loads the key, creating the file when it does not exist; nullopt (and *error) on failure.
std::optional<KeyPair> LoadOrCreateKeyFile(const std::string& path, std::string* error);

}  // namespace rankd
