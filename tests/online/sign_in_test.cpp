// Sign-in to the desktop game service: a frame later, once, with a per-install Ed25519 identity
// kept in the preference store (its public key is the player id the ranking server accepts), and
// the display name from the setting or the OS account, cleaned and cut to 24 characters.
#include <gtest/gtest.h>

#include "OnlineScene.h"
#include "engine/services/GameService.h"
#include "ranking/RequestSigning.h"

namespace {

using onlinetest::OnlineScene;

// The helper passes through three states: idle, authenticating until the next frame, then
// authenticated. A repeated call in either of the last two only logs the warning. The log counts
// are running totals, so the second warning makes 2 while the success message stays at 1.
TEST(SignIn, AuthenticateCompletesAFrameLaterAndARepeatedCallOnlyWarns) {
  OnlineScene scene;
  reef::GPGHelper* gpg = scene.gpg;
  gpg->Authenticate();
  EXPECT_TRUE(gpg->Authenticating());
  EXPECT_FALSE(gpg->Authenticated());
  gpg->Authenticate();  // still waiting: warned, nothing started
  EXPECT_EQ(OnlineScene::Count("Ignoring repeated call to Authenticate()."), 1);
  scene.Frame();
  EXPECT_FALSE(gpg->Authenticating());
  EXPECT_TRUE(gpg->Authenticated());
  EXPECT_EQ(OnlineScene::Count("Login successful!"), 1);
  gpg->Authenticate();  // signed in: warned again
  scene.Frame();
  EXPECT_EQ(OnlineScene::Count("Ignoring repeated call to Authenticate()."), 2);
  EXPECT_EQ(OnlineScene::Count("Login successful!"), 1);

  // The id is the ranking server's form of a public key, and the key signs for it.
  const std::string id = gpg->PlayerId();
  EXPECT_TRUE(rankd::IsValidUserId(id)) << id;
  // Sign returns the raw signature bytes, while Verify takes them as base64url text, hence the
  // encoding in between. The id alone is enough to check them, since it is the public key.
  const std::string sig = gpg->Sign("101\nid\n\n\n1");
  EXPECT_TRUE(rankd::Verify(id, "101\nid\n\n\n1", rankd::Base64UrlEncode(sig)));
}

TEST(SignIn, AnUnavailableServiceFailsWithTheWarningAndSendsNothing) {
  OnlineScene scene;
  scene.settings.Set("gameService.available", false);
  scene.gpg->Authenticate();
  scene.Frame();
  EXPECT_FALSE(scene.gpg->Authenticating());
  EXPECT_FALSE(scene.gpg->Authenticated());
  // A failed sign-in leaves no player id behind, so nothing can be sent under a half-made
  // identity.
  EXPECT_EQ(scene.gpg->PlayerId(), "");
  bool warned = false;
  for (const auto& line : engine::Log::Captured())
    warned |= line.level == engine::LogLevel::Warning && line.text == "Failed to sign in to the game service.";
  EXPECT_TRUE(warned);
  // The next entry into Prepare tries again.
  scene.settings.Set("gameService.available", true);
  // Availability is looked up again at each attempt, so an earlier failure does not stick to the
  // helper.
  EXPECT_TRUE(scene.SignIn());
}

TEST(SignIn, TheIdentityIsMadeOnceAndKeptInTheStore) {
  engine::SecurePrefs store("");
  std::string first;
  {
    engine::GameService service(store);
    EXPECT_FALSE(store.HasKey(engine::GameService::kIdentityKey));
    ASSERT_TRUE(service.SignIn());
    first = service.PlayerId();
    EXPECT_TRUE(store.HasKey(engine::GameService::kIdentityKey));
    // The stored text does not contain the player id in readable form, so the id cannot be found
    // by searching the preferences for it.
    EXPECT_EQ(store.GetString(engine::GameService::kIdentityKey).find(first), std::string::npos);
  }
  // A new service on the same store stands for a later start of the game: it finds the identity
  // and must not make another. After signing out, both the id and signatures come back empty.
  engine::GameService again(store);
  ASSERT_TRUE(again.SignIn());
  EXPECT_EQ(again.PlayerId(), first);
  again.SignOut();
  EXPECT_EQ(again.PlayerId(), "");
  EXPECT_EQ(again.Sign("x"), "");

  // The identity comes from the store and not from the machine or the account, so a second store
  // yields a different player.
  engine::SecurePrefs other("");
  engine::GameService stranger(other);
  ASSERT_TRUE(stranger.SignIn());
  EXPECT_NE(stranger.PlayerId(), first);
}

TEST(SignIn, ADamagedIdentityIsKeptAsItIsAndTheSignInFails) {
  engine::SecurePrefs store("");
  store.SetString(engine::GameService::kIdentityKey, "not base64!");
  engine::GameService service(store);
  // A fresh identity would mean a new player id and would cut the player off from the earlier
  // ranking entries. The sign-in therefore fails and leaves the stored text untouched.
  EXPECT_FALSE(service.SignIn());
  EXPECT_EQ(store.GetString(engine::GameService::kIdentityKey), "not base64!");
}

// The limit counts characters, not bytes: thirty copies of a three-byte character are cut to 24,
// which is 72 bytes. Outer spaces and control characters go, and so do bytes that are not valid
// UTF-8: a lone \xff, a \xc3 without its second byte and a sequence broken off at the end. Quotes
// and backslashes stay.
TEST(SignIn, DisplayNamesAreCleanedAndCutTo24Characters) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"Nemo", "Nemo"},
      {"  Nemo  ", "Nemo"},
      {std::string(30, 'a'), std::string(24, 'a')},
      {[] { std::string s; for (int i = 0; i < 30; ++i) s += "물"; return s; }(),
       [] { std::string s; for (int i = 0; i < 24; ++i) s += "물"; return s; }()},
      {"Ne\x01mo\n\x7f", "Nemo"},
      {"a\xff\xc3(b\xe2\x82", "a(b"},
      {"Ne\"mo\\", "Ne\"mo\\"},
      {"", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::GameService::CleanName(c.in), c.out) << c.in;

  onlinetest::SettingsGuard settings;
  settings.Set("player.nickName", "  Dory of the deep blue reef sea  ");
  // The spaces are trimmed before the cut, so the 24 characters start at the D and end inside the
  // word reef.
  EXPECT_EQ(engine::GameService::ResolveDisplayName(), "Dory of the deep blue re");
  settings.Set("player.nickName", "");
  const std::string account = engine::GameService::ResolveDisplayName();
  EXPECT_FALSE(account.empty());
  // A UTF-8 character takes at most four bytes, so 24 characters fit in 96. The account name
  // depends on the machine, which is why only its bounds are checked.
  EXPECT_LE(account.size(), 24u * 4);
}

TEST(SignIn, ANameThePlayerChoseIsKeptAndBeatsTheSettingAndTheAccount) {
  onlinetest::SettingsGuard settings;
  settings.Set("player.nickName", "FromTheSettings");
  engine::SecurePrefs store("");
  {
    engine::GameService service(store);
    EXPECT_EQ(service.CurrentName(), "FromTheSettings");
    ASSERT_TRUE(service.SignIn());
    // A name that is empty after cleaning is refused, and the name in use stays as it was.
    EXPECT_FALSE(service.SetChosenName("   ")) << "nothing left of it";
    EXPECT_EQ(service.DisplayName(), "FromTheSettings");
    EXPECT_TRUE(service.SetChosenName("  Coral Queen  "));
    EXPECT_EQ(service.DisplayName(), "Coral Queen") << "at once while signed in";
  }
  // Only the store is shared with the first service, so the chosen name must have been written
  // there. It still wins although the setting holds another name.
  engine::GameService next(store);  // the next start
  ASSERT_TRUE(next.SignIn());
  EXPECT_EQ(next.DisplayName(), "Coral Queen");
}

}  // namespace
