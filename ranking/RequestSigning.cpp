/*
 * Builds and checks the signed requests of the ranking. Values are joined into a canonical string,
 * the string is signed with Ed25519, and the signature travels as base64url beside the values in a
 * flat JSON object. The player id is itself the encoded public key, so Verify takes the key
 * straight from the id it is given. Signer and verifier must build the same string byte for byte:
 * a change of order, separator or number format in a signing string breaks agreement with the
 * other side.
 */
#include "ranking/RequestSigning.h"

#include <sodium.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace rankd {

bool InitCrypto() {
  // sodium_init returns 0 on the first start, 1 when already started and -1 on failure, hence the
  // test for >= 0. The static local runs it once, even with several threads calling, and later
  // calls get the stored result.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

std::string Base64UrlEncode(std::string_view bytes) {
  const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // The encoded length includes a terminating NUL: 32 bytes need 43 characters plus the NUL, so
  // the buffer is 44 long and is cut to 43 below.
  std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), variant);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return std::nullopt;
  }
  // Four characters carry three bytes. One left over holds 6 bits, less than a byte, so no input
  // encodes to such a length.
  if (text.size() % 4 == 1) return std::nullopt;
  // The division rounds down and the 3 is slack: 43 characters give 32 + 3 = 35 bytes of room, of
  // which the decoder fills 32. The real length arrives in len.
  std::string out(text.size() * 3 / 4 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(len);
  // Canonical form only: one byte string has exactly one spelling.
  if (Base64UrlEncode(out) != text) return std::nullopt;
  return out;
}

std::string SigningString(std::string_view cmd, std::string_view userId, std::string_view nickName,
                          std::string_view clearTime, std::string_view ts) {
  std::string s;
  // The 4 is for the separators. They are written even around empty values, so a "101" signs as
  // "101\n<userId>\n\n\n<ts>".
  s.reserve(cmd.size() + userId.size() + nickName.size() + clearTime.size() + ts.size() + 4);
  s.append(cmd).append("\n").append(userId).append("\n").append(nickName).append("\n");
  s.append(clearTime).append("\n").append(ts);
  return s;
}

std::string ReplaySigningString(std::string_view userId, std::string_view contentHash,
                                std::string_view clearTime, std::string_view points,
                                std::string_view replay, std::string_view ts) {
  // The command and its newline are fixed here. The loop ends its five parts with a newline too,
  // and ts comes last without one.
  std::string s = "102\n";
  s.reserve(s.size() + userId.size() + contentHash.size() + clearTime.size() + points.size() +
            replay.size() + ts.size() + 5);
  for (std::string_view part : {userId, contentHash, clearTime, points, replay}) s.append(part).append("\n");
  s.append(ts);
  return s;
}

KeyPair GenerateKeyPair() {
  InitCrypto();
  KeyPair k;
  // libsodium writes fixed sizes through the raw pointers, so both strings need their full length
  // before the call.
  k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
  k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                      reinterpret_cast<unsigned char*>(k.secretKey.data()));
  return k;
}

std::optional<KeyPair> KeyPairFromSeed(std::string_view seed) {
  // The seed is passed on without its length, so a wrong size has to be stopped here. The
  // derivation is deterministic: the same seed gives the same player id again.
  if (seed.size() != crypto_sign_SEEDBYTES) return std::nullopt;
  InitCrypto();
  KeyPair k;
  k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
  k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
  crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                           reinterpret_cast<unsigned char*>(k.secretKey.data()),
                           reinterpret_cast<const unsigned char*>(seed.data()));
  return k;
}

std::string Sign(const KeyPair& keys, std::string_view message) {
  unsigned char sig[crypto_sign_BYTES];
  // The secret key must hold its full 64 bytes, since its length is not passed. The signature
  // length is fixed as well, so the output for it is null; 64 bytes become 86 characters.
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), reinterpret_cast<const unsigned char*>(keys.secretKey.data()));
  return Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(sig), sizeof sig));
}

bool Verify(std::string_view userId, std::string_view message, std::string_view sig) {
  if (!InitCrypto()) return false;
  const auto key = Base64UrlDecode(userId);
  const auto raw = Base64UrlDecode(sig);
  // Both sizes are checked before the raw pointers are handed over. Malformed text gives false,
  // the same answer as a signature that does not match.
  if (!key || key->size() != crypto_sign_PUBLICKEYBYTES) return false;
  if (!raw || raw->size() != crypto_sign_BYTES) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(raw->data()),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(),
                                     reinterpret_cast<const unsigned char*>(key->data())) == 0;
}

bool IsValidUserId(std::string_view userId) {
  // 32 bytes are 256 bits, and at 6 bits a character that takes 43 characters without padding.
  if (userId.size() != 43) return false;
  const auto key = Base64UrlDecode(userId);
  // Only the form is checked here; a key that is no curve point fails in Verify.
  return key && key->size() == crypto_sign_PUBLICKEYBYTES;
}

std::string RequestBody(const std::vector<std::pair<std::string, std::string>>& pairs) {
  // The ordered variant keeps insertion order, where the plain json type would sort the keys by
  // name.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [k, v] : pairs) j[k] = v;
  try {
    // Indent -1 keeps the body on one line; a newline inside a value is escaped. Non-ASCII text
    // stays as UTF-8, and the strict handler throws on invalid bytes.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
  } catch (const nlohmann::json::exception&) {
    throw std::invalid_argument("request value is not valid UTF-8");
  }
}

std::string SignedRequestBody(const KeyPair& keys, std::string_view cmd, std::string_view nickName,
                              std::string_view clearTime, std::int64_t tsMillis) {
  const std::string userId = keys.UserId();
  const std::string ts = std::to_string(tsMillis);
  const bool submit = cmd == "100";
  // For commands other than "100" both values are signed as empty, whatever the caller passed,
  // because the body leaves those keys out.
  const std::string_view nick = submit ? nickName : std::string_view{};
  const std::string_view time = submit ? clearTime : std::string_view{};
  const std::string sig = Sign(keys, SigningString(cmd, userId, nick, time, ts));
  std::vector<std::pair<std::string, std::string>> pairs{{"CMD", std::string(cmd)},
                                                         {"userId", userId}};
  if (submit) {
    pairs.emplace_back("nickName", std::string(nickName));
    pairs.emplace_back("clearTime", std::string(clearTime));
  }
  pairs.emplace_back("ts", ts);
  pairs.emplace_back("sig", sig);
  return RequestBody(pairs);
}

std::string SignedReplayBody(const KeyPair& keys, std::string_view contentHash,
                             std::uint32_t clearTime, std::uint32_t points,
                             std::string_view replayBytes, std::int64_t tsMillis) {
  const std::string userId = keys.UserId();
  const std::string ts = std::to_string(tsMillis);
  const std::string time = std::to_string(clearTime);
  const std::string pts = std::to_string(points);
  // The base64url text is what gets signed and sent, so a receiver can check the signature before
  // decoding the replay.
  const std::string replay = Base64UrlEncode(replayBytes);
  const std::string sig = Sign(keys, ReplaySigningString(userId, contentHash, time, pts, replay, ts));
  return RequestBody({{"CMD", "102"},
                      {"userId", userId},
                      {"contentHash", std::string(contentHash)},
                      {"clearTime", time},
                      {"points", pts},
                      {"replay", replay},
                      {"ts", ts},
                      {"sig", sig}});
}

}  // namespace rankd
