/*
 * Signs the local player in with an Ed25519 key pair rebuilt from a stored seed, and settles the
 * name shown for them. SignIn fills the secret key, player id and display name together and
 * SignOut clears them together, so Sign gives a signature only between the two. Names from the
 * player, the settings and the OS account go through CleanName, which walks UTF-8 by code point so
 * that its limit counts characters and not bytes.
 */
#include "engine/services/GameService.h"

#include <pwd.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdlib>
#include <span>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/prefs/Base64.h"
#include "engine/prefs/SecurePrefs.h"

namespace engine {
namespace {

std::string Base64Url(const unsigned char* bytes, std::size_t size) {
  const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // The encoded length counts a terminating NUL: a 32-byte public key needs 44 bytes here and
  // leaves an id of 43 characters.
  std::string out(sodium_base64_encoded_len(size, variant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, size, variant);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// The next UTF-8 code point of `s` at `i` (advanced), or -1 for an invalid sequence (i moves
// past its first byte).
long NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The top bits of the first byte give the sequence length; 0 marks a byte that cannot start one,
  // such as a stray continuation byte.
  int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return -1;
  }
  // Keeps the payload bits of the first byte. For E2 82 AC the length is 3 and the mask 0x0F,
  // giving 0x2; the next two bytes add six bits each, giving 0x82 and then 0x20AC.
  long cp = len == 1 ? b : b & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((c >> 6) != 0x2) {
      ++i;
      return -1;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Smallest code point allowed for each length, indexed by length. It rejects overlong forms: C0
  // 80 decodes to 0, below the 0x80 that two bytes must reach.
  static constexpr long kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += static_cast<std::size_t>(len);
  return cp;
}

std::string AccountName() {
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
  if (const char* user = std::getenv("USER")) return user;
  return {};
}

}  // namespace

GameService::~GameService() { SignOut(); }

std::string GameService::CleanName(std::string_view name) {
  // Views into `name`, one per kept code point, so a multi-byte character is never split by the
  // trimming or the cut.
  std::vector<std::string_view> chars;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t start = i;
    const long cp = NextCodePoint(name, i);
    if (cp < 0 || cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) continue;
    chars.push_back(name.substr(start, i - start));
  }
  auto blank = [](std::string_view c) { return c == " " || c == "\xC2\xA0"; };
  while (!chars.empty() && blank(chars.front())) chars.erase(chars.begin());
  // The cut falls between the two trims: leading blanks do not use up the limit, and a blank left
  // last by the cut is still removed.
  if (chars.size() > kMaxNameChars) chars.resize(kMaxNameChars);
  while (!chars.empty() && blank(chars.back())) chars.pop_back();
  std::string out;
  for (std::string_view c : chars) out += c;
  return out;
}

std::string GameService::ResolveDisplayName() {
  std::string name = CleanName(Settings::Get().String(kNickNameSetting));
  if (name.empty()) name = CleanName(AccountName());
  if (name.empty()) name = "Player";
  return name;
}

std::string GameService::ChosenName() const {
  return prefs_.HasKey(kChosenNameKey) ? CleanName(prefs_.GetString(kChosenNameKey)) : std::string();
}

bool GameService::SetChosenName(std::string_view name) {
  const std::string clean = CleanName(name);
  if (clean.empty()) return false;
  if (!prefs_.SetString(kChosenNameKey, clean)) Log::Warning("GameService: the chosen name could not be saved yet");
  // While signed out only the store changes; the next SignIn picks the name up through
  // CurrentName.
  if (signedIn_) displayName_ = clean;
  return true;
}

std::string GameService::CurrentName() const {
  std::string chosen = ChosenName();
  return chosen.empty() ? ResolveDisplayName() : chosen;
}

bool GameService::SignIn() {
  if (!Settings::Get().Value<bool>(kAvailableSetting, true)) return false;
  if (sodium_init() < 0) {
    Log::Error("GameService: the crypto library cannot start");
    return false;
  }
  std::vector<std::uint8_t> seed;
  if (prefs_.HasKey(kIdentityKey)) {
    auto decoded = DecodeBase64(prefs_.GetString(kIdentityKey));
    if (!decoded || decoded->size() != crypto_sign_SEEDBYTES) {
      // Kept as it is: replacing it would change the player's id for good.
      Log::Error("GameService: the stored player identity is damaged; not signing in");
      return false;
    }
    seed = std::move(*decoded);
  } else {
    seed.resize(crypto_sign_SEEDBYTES);
    randombytes_buf(seed.data(), seed.size());
    if (!prefs_.SetString(kIdentityKey, EncodeBase64(seed)))
      Log::Warning("GameService: the new player identity could not be saved yet");
  }
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  secretKey_.assign(crypto_sign_SECRETKEYBYTES, '\0');
  crypto_sign_seed_keypair(pk, reinterpret_cast<unsigned char*>(secretKey_.data()), seed.data());
  // The secret key now holds all that signing needs, so the seed does not stay in memory.
  sodium_memzero(seed.data(), seed.size());
  playerId_ = Base64Url(pk, sizeof pk);
  displayName_ = CurrentName();
  signedIn_ = true;
  return true;
}

void GameService::SignOut() {
  // Wiped before clear(), which by itself would only reset the length and leave the key bytes in
  // the buffer.
  if (!secretKey_.empty()) sodium_memzero(secretKey_.data(), secretKey_.size());
  secretKey_.clear();
  playerId_.clear();
  displayName_.clear();
  signedIn_ = false;
}

std::string GameService::Sign(std::string_view message) const {
  if (!signedIn_ || secretKey_.size() != crypto_sign_SECRETKEYBYTES) return {};
  std::string sig(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       reinterpret_cast<const unsigned char*>(secretKey_.data()));
  return sig;
}

}  // namespace engine
