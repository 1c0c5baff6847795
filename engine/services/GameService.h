#pragma once
// GameService: the desktop game service that signs the local player in. The player's identity is
// an Ed25519 key pair made at the first sign-in and kept (its seed) in the encrypted preference
// store; the player id is the base64url (no padding) of the public key. The display name is the
// name the player chose (kept in the store too), else the setting "player.nickName", else the OS
// account name, cut to 24 characters. The sign-in
// helper owns one; the ranking client signs its requests with it. Main thread only.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class SecurePrefs;

class GameService {
 public:
  static constexpr std::string_view kIdentityKey = "GameService.Identity";
  static constexpr std::string_view kChosenNameKey = "GameService.Name";
  static constexpr std::string_view kNickNameSetting = "player.nickName";
  // false: the service is unavailable and every sign-in fails (tests, offline builds).
  static constexpr std::string_view kAvailableSetting = "gameService.available";
  static constexpr std::size_t kMaxNameChars = 24;

  // `prefs` keeps the identity; it must outlive the service.
  explicit GameService(SecurePrefs& prefs) : prefs_(prefs) {}
  ~GameService();
  GameService(const GameService&) = delete;
  GameService& operator=(const GameService&) = delete;

  // Signs the local player in: loads the identity, or makes and stores it the first time.
  // False when the service is unavailable or the stored identity is damaged (it is then kept
  // as it is, not replaced, and the error is logged).
  bool SignIn();
  void SignOut();
  bool SignedIn() const { return signedIn_; }

  // Empty while not signed in.
  const std::string& PlayerId() const { return playerId_; }
  const std::string& DisplayName() const { return displayName_; }
  // The name the player chose (empty: none); setting one (cleaned as below) stores it and is the
  // display name from now on, signed in or at the next sign-in. False when nothing is left of it
  // (a store that cannot be written keeps it for this session, with a warning).
  std::string ChosenName() const;
  bool SetChosenName(std::string_view name);
  // The display name a sign-in would take now.
  std::string CurrentName() const;
  // The 64-byte detached signature of `message` by the player's key; empty while not signed in.
  std::string Sign(std::string_view message) const;

  // The display name the settings and the OS give now: "player.nickName" when it holds a
  // name, else the account name, else "Player"; control characters and invalid UTF-8 dropped,
  // spaces trimmed, cut to 24 characters.
  static std::string ResolveDisplayName();
  // `name` cleaned as above (empty when nothing is left).
  static std::string CleanName(std::string_view name);

 private:
  SecurePrefs& prefs_;
  bool signedIn_ = false;
  std::string playerId_;
  std::string displayName_;
  std::string secretKey_;  // 64 bytes while signed in; wiped on sign-out
};

}  // namespace engine
