#pragma once
// The signing rule of ranking requests, shared by the server and the game's client: base64url
// (no padding), the canonical string that is signed, Ed25519 sign/verify and the one-line body.
// Depends only on libsodium and nlohmann::json; the server and the game client both link it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rankd {

inline constexpr std::size_t kPublicKeyBytes = 32;
inline constexpr std::size_t kSecretKeyBytes = 64;
inline constexpr std::size_t kSeedBytes = 32;
inline constexpr std::size_t kSignatureBytes = 64;

// Starts libsodium once; false when it cannot start (no signing then).
bool InitCrypto();

std::string Base64UrlEncode(std::string_view bytes);
// Strict: only the url-safe alphabet, no padding, no trailing bits; nullopt on anything else.
std::optional<std::string> Base64UrlDecode(std::string_view text);

// The values of "CMD", "userId", "nickName", "clearTime" and "ts" joined with "\n"; a key the
// command does not carry contributes an empty string.
std::string SigningString(std::string_view cmd, std::string_view userId, std::string_view nickName,
                          std::string_view clearTime, std::string_view ts);

// The signed string of a replay upload ("102"): CMD, userId, contentHash, clearTime, points,
// replay (base64url) and ts, joined with "\n".
std::string ReplaySigningString(std::string_view userId, std::string_view contentHash,
                                std::string_view clearTime, std::string_view points,
                                std::string_view replay, std::string_view ts);

// A player's key pair. The player id is the base64url of the public key.
struct KeyPair {
  std::string publicKey;  // 32 bytes
  std::string secretKey;  // 64 bytes (seed followed by the public key)
  std::string UserId() const { return Base64UrlEncode(publicKey); }
};
KeyPair GenerateKeyPair();
// Derives the pair from a 32-byte seed; nullopt when the seed has the wrong size.
std::optional<KeyPair> KeyPairFromSeed(std::string_view seed);

// base64url of the detached signature of message.
std::string Sign(const KeyPair& keys, std::string_view message);
// True when sig (base64url) is a valid signature of message by the key in userId (base64url).
bool Verify(std::string_view userId, std::string_view message, std::string_view sig);
// True when userId has the form of a player id: the base64url of 32 bytes.
bool IsValidUserId(std::string_view userId);

// The request body as the wire format writes it: one line, keys in the given order, every value
// a JSON string. Throws std::invalid_argument when a value is not valid UTF-8.
std::string RequestBody(const std::vector<std::pair<std::string, std::string>>& pairs);

// A complete signed request: the command's keys in their order, then "ts" and "sig".
// cmd "100" carries userId, nickName, clearTime; "101" carries userId only.
std::string SignedRequestBody(const KeyPair& keys, std::string_view cmd, std::string_view nickName,
                              std::string_view clearTime, std::int64_t tsMillis);

// A complete signed "102": the replay file's bytes with its content hash (hex) and result.
std::string SignedReplayBody(const KeyPair& keys, std::string_view contentHash,
                             std::uint32_t clearTime, std::uint32_t points,
                             std::string_view replayBytes, std::int64_t tsMillis);

}  // namespace rankd
