#pragma once
// Secrets on disk: a player's signing key for manual testing (the base64url of the 32-byte seed
// on one line, created with owner-only permissions) and the operator's admin token. Both are
// refused when others may read the file.
#include <optional>
#include <string>

#include "ranking/RequestSigning.h"

namespace rankd {

// Loads the key, creating the file when it does not exist; nullopt (and *error) on failure.
std::optional<KeyPair> LoadOrCreateKeyFile(const std::string& path, std::string* error);

// The first line of an owner-only file, without trailing white space; nullopt (and *error) when
// it cannot be read, others may read it, or the line is empty.
std::optional<std::string> LoadSecretFile(const std::string& path, std::string* error);

}  // namespace rankd
