/*
 * Drives the preference store through whole sessions: set values, close, reopen, then compare the
 * getters' answers with the file's bytes, mode and neighbours in its folder. Tables of cases feed
 * it damaged files, payloads that do not parse, unusable keys and failing writes, and check what
 * is logged, kept in memory or moved aside. An open store holds a lock on its profile, so a test
 * ends one store, by a scope or a temporary, before another has to write. A store opened beside a
 * live one serves here only to read back what the file holds. The last tests cover the path and
 * key taken from settings.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/Settings.h"
#include "engine/prefs/PrefsFile.h"
#include "engine/core/Engine.h"
#include "engine/prefs/SecurePrefs.h"
#include "prefs_fixture.h"

using engine::LogLevel;
using engine::SecurePrefs;
using namespace prefs_test;

namespace {

// Gives each test an empty folder and a running log capture. Open() builds a new store on the same
// path at each call, so state passes from one store to the next through the file alone.
class PrefsStore : public ::testing::Test {
 protected:
  fs::path StorePath() const { return dir / "prefs.bin"; }
  std::unique_ptr<SecurePrefs> Open(const char* key = kHexKey) const {
    return std::make_unique<SecurePrefs>(StorePath(), key);
  }
  TempDir dir;
  LogCapture log;
};

// The values are set, survive a reopen and answer with their own type only.
TEST_F(PrefsStore, EachTypeRoundTripsThroughTheFile) {
  const std::string longText(5000, 'x');
  {
    // The scope ends this store before the reopen below, which then gets the lock and has nothing
    // but the file to answer from.
    auto prefs = Open();
    ASSERT_TRUE(prefs->Persistent());
    EXPECT_TRUE(prefs->SetInt("BestScore", 1234));
    EXPECT_TRUE(prefs->SetInt("Negative", std::numeric_limits<int>::min()));
    EXPECT_TRUE(prefs->SetFloat("ControlValue", 0.35f));
    EXPECT_TRUE(prefs->SetFloat("NegZero", -0.0f));
    EXPECT_TRUE(prefs->SetBool("Opt_Mute_BGM", true));
    EXPECT_TRUE(prefs->SetBool("Opt_Mute_Sound", false));
    EXPECT_TRUE(prefs->SetString("Name", "물고기 \xF0\x9F\x90\x9F"));
    EXPECT_TRUE(prefs->SetString("Empty", ""));
    EXPECT_TRUE(prefs->SetString("Long", longText));
    // The explicit length of 3 carries the zero byte into the value; a plain literal converted to
    // a string would end at it and store just "a".
    EXPECT_TRUE(prefs->SetString("With\0Zero", std::string_view("a\0b", 3)));
  }
  auto prefs = Open();
  EXPECT_EQ(prefs->GetInt("BestScore"), 1234);
  EXPECT_EQ(prefs->GetInt("Negative"), std::numeric_limits<int>::min());
  EXPECT_EQ(prefs->GetFloat("ControlValue"), 0.35f);
  // -0.0f == 0.0f is true, so only the sign bit shows that the value came back exactly. The
  // fallback 1.0f has that bit clear, so a lost key fails too.
  EXPECT_TRUE(std::signbit(prefs->GetFloat("NegZero", 1.0f)));
  EXPECT_TRUE(prefs->GetBool("Opt_Mute_BGM"));
  // The fallback is the opposite of the stored value, so a lost key cannot pass for a stored
  // false.
  EXPECT_FALSE(prefs->GetBool("Opt_Mute_Sound", true));
  EXPECT_EQ(prefs->GetString("Name"), "물고기 \xF0\x9F\x90\x9F");
  EXPECT_TRUE(prefs->HasKey("Empty"));
  // An empty string is a value, not an absence: a store that confused the two would answer
  // "fallback".
  EXPECT_EQ(prefs->GetString("Empty", "fallback"), "");
  EXPECT_EQ(prefs->GetString("Long"), longText);
  EXPECT_EQ(prefs->GetString("With\0Zero"), std::string("a\0b", 3));
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.All();
}

// Values and fallbacks are chosen so that a conversion would show: "12" parsed as an int would
// give 12 instead of -7, and Level 3 taken as a bool would give true instead of false.
TEST_F(PrefsStore, AbsentOrOtherTypedKeysAnswerTheFallback) {
  auto prefs = Open();
  prefs->SetInt("Level", 3);
  prefs->SetString("Point", "12");
  prefs->SetBool("Tutorial", true);
  prefs->SetFloat("ControlValue", 1.0f);
  // Each key is read with every getter but its own type's.
  EXPECT_EQ(prefs->GetInt("Point", -7), -7);
  EXPECT_EQ(prefs->GetInt("Tutorial", -7), -7);
  EXPECT_EQ(prefs->GetInt("ControlValue", -7), -7);
  EXPECT_EQ(prefs->GetFloat("Level", 2.5f), 2.5f);
  EXPECT_EQ(prefs->GetFloat("Point", 2.5f), 2.5f);
  EXPECT_FALSE(prefs->GetBool("Level", false));
  EXPECT_FALSE(prefs->GetBool("ControlValue", false));
  EXPECT_EQ(prefs->GetString("Level", "d"), "d");
  EXPECT_EQ(prefs->GetString("Tutorial", "d"), "d");
  // Absent keys, with and without a fallback.
  EXPECT_EQ(prefs->GetInt("Missing"), 0);
  EXPECT_EQ(prefs->GetInt("Missing", 9), 9);
  EXPECT_EQ(prefs->GetFloat("Missing"), 0.0f);
  EXPECT_FALSE(prefs->GetBool("Missing"));
  EXPECT_EQ(prefs->GetString("Missing"), "");
  EXPECT_FALSE(prefs->HasKey("Missing"));
  EXPECT_TRUE(prefs->HasKey("Level"));
  // A set of another type replaces the value and its type.
  prefs->SetFloat("Level", 1.5f);
  // Level held the int 3 until the line above; answering 3 here would mean that the old value
  // lives on beside the new float.
  EXPECT_EQ(prefs->GetInt("Level", -1), -1);
  EXPECT_EQ(prefs->GetFloat("Level"), 1.5f);
}

TEST_F(PrefsStore, DeleteKeyAndDeleteAllAreWrittenThrough) {
  {
    auto prefs = Open();
    prefs->SetInt("a", 1);
    prefs->SetInt("b", 2);
    prefs->SetInt("c", 3);
    EXPECT_TRUE(prefs->DeleteKey("b"));
    EXPECT_FALSE(prefs->HasKey("b"));
  }
  {
    auto prefs = Open();
    EXPECT_TRUE(prefs->HasKey("a"));
    EXPECT_FALSE(prefs->HasKey("b"));
    // Both a and c are still stored at this point, so the reopen below shows that clearing reached
    // the file and not just this store's memory.
    EXPECT_TRUE(prefs->DeleteAll());
  }
  EXPECT_FALSE(Open()->HasKey("a"));
}

// Every write seals with a new nonce: the same state never gives the same bytes twice.
TEST_F(PrefsStore, EveryWriteUsesAFreshNonceAndAnOwnerOnlyFile) {
  auto prefs = Open();
  prefs->SetInt("x", 1);
  auto first = ReadBytes(StorePath());
  // Going to 2 and back to 1 makes the last set a real change and ends in the state first saved.
  // The sizes then match, and only the sealing can make the bytes differ.
  prefs->SetInt("x", 2);
  prefs->SetInt("x", 1);
  auto second = ReadBytes(StorePath());
  ASSERT_EQ(first.size(), second.size());
  EXPECT_NE(first, second);
  struct stat info {};
  ASSERT_EQ(::stat(StorePath().c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries and leaves the permissions, which
  // must be read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(dir.Names("prefs.bin.tmp").empty());
  // The plain values do not appear in the file.
  prefs->SetString("Secret", "plainly-visible-text");
  // The file is read twice, once for the pointer and once for the size. The first vector lives
  // until the whole declaration is done, so the pointer stays valid while the string copies from
  // it, and no write comes between the reads.
  std::string raw(reinterpret_cast<const char*>(ReadBytes(StorePath()).data()), ReadBytes(StorePath()).size());
  EXPECT_EQ(raw.find("plainly-visible-text"), std::string::npos);
  EXPECT_EQ(raw.find("Secret"), std::string::npos);
}

TEST_F(PrefsStore, HexAndBase64KeysAreTheSameKey) {
  // The temporary store ends with this statement, which frees the profile before the next store
  // opens it.
  Open()->SetInt("x", 42);
  // The same 32 bytes as kHexKey, in Base64.
  SecurePrefs viaBase64(StorePath(), "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");
  EXPECT_EQ(viaBase64.GetInt("x"), 42);
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.All();
}

TEST_F(PrefsStore, AKeyThatIsNotAKeyKeepsTheStoreInMemoryAndTheFileUntouched) {
  Open()->SetInt("x", 42);
  auto before = ReadBytes(StorePath());
  // The second key has the right length, 64 characters, but ends in g, which is no hex digit; the
  // third is well-formed Base64 that is one byte short of 32.
  const char* badKeys[] = {"short", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1g",
                           "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg==" /* 31 bytes */};
  for (const char* bad : badKeys) {
    SCOPED_TRACE(bad);
    LogCapture local;
    SecurePrefs prefs(StorePath(), bad);
    EXPECT_FALSE(prefs.Persistent());
    // False means that the value was not saved, not that it was refused: the next line reads 7
    // back from memory, while the file still holds 42.
    EXPECT_FALSE(prefs.SetInt("x", 7));
    EXPECT_EQ(prefs.GetInt("x"), 7);
    EXPECT_TRUE(local.Has(LogLevel::Error, "prefs.key"));
    EXPECT_EQ(local.All().find(bad), std::string::npos) << "the key text was logged";
  }
  EXPECT_EQ(ReadBytes(StorePath()), before);
  EXPECT_EQ(Open()->GetInt("x"), 42);
}

// With no key configured, one key file is created beside the store, owner-only, and reused.
TEST_F(PrefsStore, WithoutAConfiguredKeyAPerInstallKeyFileIsCreatedOnce) {
  {
    SecurePrefs prefs(StorePath());
    ASSERT_TRUE(prefs.Persistent());
    prefs.SetInt("Point", 500);
  }
  fs::path keyFile = dir / "prefs.bin.key";
  ASSERT_TRUE(fs::exists(keyFile));
  struct stat info {};
  ASSERT_EQ(::stat(keyFile.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto keyBytes = ReadBytes(keyFile);
  std::string keyText(keyBytes.begin(), keyBytes.end());
  // 64 characters of key text and one more after them. The whole text, with that last character,
  // is given as a configured key at the end of the test and must be accepted.
  EXPECT_EQ(keyText.size(), 65u);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "per-install key"));
  EXPECT_EQ(log.All().find(keyText.substr(0, 64)), std::string::npos) << "the key was logged";

  LogCapture second;
  // This store stays open to the end of the test, so the one opened there with the key text finds
  // the profile locked and can only read, which is all that check needs.
  SecurePrefs again(StorePath());
  EXPECT_EQ(again.GetInt("Point"), 500);
  EXPECT_EQ(ReadBytes(keyFile), keyBytes);
  EXPECT_FALSE(second.Has(LogLevel::Warning, "per-install key"));
  // The key file is an ordinary key: configured by hand, it opens the same store.
  EXPECT_EQ(SecurePrefs(StorePath(), keyText).GetInt("Point"), 500);
}

TEST_F(PrefsStore, AKeyFileOpenToOthersIsNarrowedToTheOwner) {
  SecurePrefs(StorePath()).SetInt("x", 1);
  fs::path keyFile = dir / "prefs.bin.key";
  // Widens the file to 0644, readable by group and others. The next open must still use the key,
  // put the mode back to 0600 and warn, since others may have read it meanwhile.
  ASSERT_EQ(::chmod(keyFile.c_str(), 0644), 0);
  LogCapture local;
  EXPECT_EQ(SecurePrefs(StorePath()).GetInt("x"), 1);
  struct stat info {};
  ASSERT_EQ(::stat(keyFile.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(local.Has(LogLevel::Warning, "key file"));
}

// A damaged store is kept aside for inspection, the error is logged and the game goes on from
// an empty store that works as usual.
TEST_F(PrefsStore, AStoreThatFailsAuthenticationIsMovedAside) {
  // One way to spoil a saved file: damage edits its bytes in place, and key is the one used to
  // reopen it, which differs from the writing key in a single case.
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* key;
  };
  // The offsets follow the file's layout: 8 header bytes, 24 nonce bytes, the sealed payload from
  // byte 32, and the tag at the end. So b[3] is in the header, b[13] in the nonce and b[34] in the
  // payload.
  const Case cases[] = {
      {"flipped header byte", [](auto& b) { b[3] ^= 0x01; }, kHexKey},
      {"flipped nonce byte", [](auto& b) { b[8 + 5] ^= 0x80; }, kHexKey},
      {"flipped payload byte", [](auto& b) { b[8 + 24 + 2] ^= 0x10; }, kHexKey},
      {"flipped last tag byte", [](auto& b) { b.back() ^= 0x01; }, kHexKey},
      {"cut short", [](auto& b) { b.pop_back(); }, kHexKey},
      {"truncated to nothing", [](auto& b) { b.clear(); }, kHexKey},
      {"a byte appended", [](auto& b) { b.push_back(0); }, kHexKey},
      {"another key", [](auto&) {}, kOtherHexKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case keeps the count of files set aside at exactly one.
    TempDir local;
    fs::path path = local / "prefs.bin";
    SecurePrefs(path, kHexKey).SetInt("Level", 9);
    auto bytes = ReadBytes(path);
    c.damage(bytes);
    WriteBytes(path, bytes);

    LogCapture capture;
    SecurePrefs prefs(path, c.key);
    EXPECT_TRUE(prefs.Persistent());
    EXPECT_FALSE(prefs.HasKey("Level"));
    EXPECT_TRUE(capture.Has(LogLevel::Error, "fails authentication")) << capture.All();
    auto aside = local.Names("prefs.bin.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(local / aside[0]), bytes) << "the damaged file is kept as it was";
    // The damaged file was moved, not copied, and opening alone writes no replacement; the file
    // comes back with the first set below.
    EXPECT_FALSE(fs::exists(path));
    // The game continues: the fresh store works and survives a reopen.
    EXPECT_TRUE(prefs.SetInt("Level", 1));
    // prefs is still open and holds the lock, so this second store just reads, which is enough to
    // show that the new file is sealed with c.key.
    EXPECT_EQ(SecurePrefs(path, c.key).GetInt("Level"), 1);
  }
}

// Seals broken payloads with the right key, so that they pass authentication and only the parser
// can refuse them. A failure there must lead to the same result as a failed authentication.
TEST_F(PrefsStore, AnAuthenticStoreThatDoesNotParseIsMovedAside) {
  auto key = engine::PrefsKey::Parse(kHexKey);
  ASSERT_TRUE(key);
  engine::PrefEntries good{{"a", 1}};
  std::vector<std::uint8_t> goodPayload = engine::EncodePrefEntries(good);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> payload;
  };
  auto trailing = goodPayload;
  trailing.push_back(0);
  // A payload is a 4-byte count, low byte first, then for each entry a type byte, a 4-byte key
  // length, the key and the value. In the second case the count says 2, but one entry follows:
  // type 1, length 1, 'a', value 1. In the fifth the key length reads as 0x7fffffff, with one byte
  // left.
  const Case cases[] = {
      {"empty payload", {}},
      {"count larger than the entries", {2, 0, 0, 0, 1, 1, 0, 0, 0, 'a', 1, 0, 0, 0}},
      {"unknown type", {1, 0, 0, 0, 9, 1, 0, 0, 0, 'a', 1, 0, 0, 0}},
      {"bool neither 0 nor 1", {1, 0, 0, 0, 3, 1, 0, 0, 0, 'a', 2}},
      {"key length past the end", {1, 0, 0, 0, 1, 0xff, 0xff, 0xff, 0x7f, 'a'}},
      {"the same key twice", {2, 0, 0, 0, 3, 1, 0, 0, 0, 'a', 1, 3, 1, 0, 0, 0, 'a', 0}},
      {"bytes after the entries", trailing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir local;
    fs::path path = local / "prefs.bin";
    WriteBytes(path, engine::SealPrefsPayload(c.payload, *key));
    LogCapture capture;
    SecurePrefs prefs(path, kHexKey);
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_TRUE(capture.Has(LogLevel::Error, "does not parse")) << capture.All();
    EXPECT_EQ(local.Names("prefs.bin.corrupt-").size(), 1u);
  }
  // The well-formed payload sealed the same way opens.
  TempDir local;
  WriteBytes(local / "prefs.bin", engine::SealPrefsPayload(goodPayload, *key));
  EXPECT_EQ(SecurePrefs(local / "prefs.bin", kHexKey).GetInt("a"), 1);
}

TEST_F(PrefsStore, ASecondDamagedStoreDoesNotOverwriteTheFirstOneSetAside) {
  for (int i = 0; i < 2; ++i) {
    // The last byte differs between the rounds. Two names in the folder afterwards mean that the
    // second file got a name of its own instead of replacing the first.
    WriteBytes(StorePath(), {1, 2, 3, static_cast<std::uint8_t>(i)});
    SecurePrefs prefs(StorePath(), kHexKey);
  }
  EXPECT_EQ(dir.Names("prefs.bin.corrupt-").size(), 2u);
}

// A write that fails is logged at error level, the value stays set for the session and the
// next write that succeeds stores everything.
TEST_F(PrefsStore, AFailedWriteKeepsTheValueInMemoryUntilAWriteSucceeds) {
  // inject breaks the folder or the process and returns the function that undoes it, so each fault
  // carries its own state to its repair.
  struct Fault {
    const char* name;
    std::function<std::function<void()>(const fs::path& folder)> inject;  // answers the repair
  };
  const Fault faults[] = {
      {"read-only folder",
       [](const fs::path& folder) {
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         // std::function needs a callable that can be copied and PermissionsBind cannot be, so a
         // shared pointer holds it. The reset in the repair ends the binding, and the lambda is
         // mutable because that changes its captured pointer.
         auto bind = std::make_shared<PermissionsBind>();
         return [folder, bind]() mutable {
           bind.reset();
           fs::permissions(folder, fs::perms::owner_all);
         };
       }},
      {"disk full (file size limit)",
       [](const fs::path&) {
         // By default this signal ends the process when a write passes the size limit; ignored, it
         // lets the write fail with an error that the store can report.
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit old{};
         ::getrlimit(RLIMIT_FSIZE, &old);
         rlimit tiny = old;
         // 16 bytes is less than the header and nonce together, 32, so no store file fits. Only
         // the soft limit is lowered; the hard one stays, so the old value can be set again
         // without privileges.
         tiny.rlim_cur = 16;
         ::setrlimit(RLIMIT_FSIZE, &tiny);
         // The limit is lifted before the signal gets its default action back, so no write in
         // between can end the process.
         return [old] {
           ::setrlimit(RLIMIT_FSIZE, &old);
           std::signal(SIGXFSZ, SIG_DFL);
         };
       }},
      {"folder replaced by a file",
       [](const fs::path& folder) {
         // With a plain file under the folder's name, each path inside it fails to resolve, while
         // the real folder keeps the saved store under the other name.
         fs::rename(folder, fs::path(folder.string() + ".away"));
         WriteBytes(folder, {1});
         return [folder] {
           // The file has to go first: a folder cannot be renamed onto a plain file.
           fs::remove(folder);
           fs::rename(fs::path(folder.string() + ".away"), folder);
         };
       }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    TempDir local;
    fs::path folder = local / "save";
    fs::create_directory(folder);
    fs::path path = folder / "prefs.bin";
    SecurePrefs prefs(path, kHexKey);
    ASSERT_TRUE(prefs.SetInt("BestScore", 10));

    std::function<void()> repair = f.inject(folder);
    LogCapture capture;
    bool written = prefs.SetInt("BestScore", 25);
    bool secondWritten = prefs.SetString("Name", "fish");
    // Repaired before the checks, because reopening needs the folder in place and, under the size
    // limit, even a failure message sent to a file could be cut off.
    repair();

    EXPECT_FALSE(written);
    EXPECT_FALSE(secondWritten);
    EXPECT_TRUE(capture.Has(LogLevel::Error, "not saved")) << capture.All();
    EXPECT_EQ(prefs.GetInt("BestScore"), 25);
    EXPECT_EQ(SecurePrefs(path, kHexKey).GetInt("BestScore"), 10) << "the file keeps the last saved state";
    // Setting an unchanged value after a failure still writes: the file catches up.
    EXPECT_TRUE(prefs.SetInt("BestScore", 25));
    SecurePrefs reopened(path, kHexKey);
    EXPECT_EQ(reopened.GetInt("BestScore"), 25);
    // Name was set only while writes were failing, so finding it here shows that a later write
    // stores the whole state and not just the key being set.
    EXPECT_EQ(reopened.GetString("Name"), "fish");
    EXPECT_FALSE(fs::exists(folder / "prefs.bin.tmp"));
  }
}

TEST_F(PrefsStore, AnUnreadableStoreIsNeitherReadNorOverwritten) {
  Open()->SetInt("x", 5);
  auto before = ReadBytes(StorePath());
  // Write permission without read: the store could replace the contents but cannot know them, so
  // only its own restraint keeps the 5 in the file.
  ASSERT_EQ(::chmod(StorePath().c_str(), 0200), 0);
  {
    PermissionsBind bind;
    // Tries the read directly, since some environments ignore the mode even with the capabilities
    // dropped; the test would then prove nothing and is skipped.
    if (int probe = ::open(StorePath().c_str(), O_RDONLY); probe >= 0) {
      ::close(probe);
      GTEST_SKIP() << "permissions do not bind here";
    }
    SecurePrefs prefs(StorePath(), kHexKey);
    EXPECT_FALSE(prefs.Persistent());
    EXPECT_FALSE(prefs.SetInt("x", 6));
    EXPECT_TRUE(log.Has(LogLevel::Error, "memory only"));
  }
  ::chmod(StorePath().c_str(), 0600);
  EXPECT_EQ(ReadBytes(StorePath()), before);
}

// An empty path is a choice and not a failure: sets still answer false because nothing is saved,
// but neither an error nor a warning is logged.
TEST_F(PrefsStore, AnEmptyPathIsAMemoryOnlyStore) {
  SecurePrefs prefs({});
  EXPECT_FALSE(prefs.Persistent());
  EXPECT_FALSE(prefs.SetInt("x", 3));
  EXPECT_EQ(prefs.GetInt("x"), 3);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// The profile's folder under the user's data folder is a setting: a plain name is taken, a
// name that would lead elsewhere is refused for the program's own name.
TEST_F(PrefsStore, TheDefaultLocationsFolderIsASettingThatCannotLeaveTheDataFolder) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the text that getenv points to. Later the pointer
  // is only compared with null, to tell an unset variable from an empty one.
  const std::string savedHome = saved ? saved : "";
  setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
  // The link leads to the running executable, whose file name is the expected folder wherever the
  // setting is empty or refused.
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  struct Case {
    const char* folder;
    std::string want;
  };
  for (const Case& c : {Case{"mygame", "mygame"}, Case{"", program}, Case{"../elsewhere", program}, Case{"..", program}}) {
    engine::Settings settings;
    settings.Set("prefs.folder", c.folder);
    EXPECT_EQ(SecurePrefs::DefaultPath(settings), dir / c.want / "prefs.bin") << c.folder;
    EXPECT_EQ(SecurePrefs::FromSettings(settings)->Path().parent_path().filename(), c.want) << c.folder;
  }
  if (saved) setenv("XDG_DATA_HOME", savedHome.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

TEST_F(PrefsStore, TheDefaultStoreOpensFromTheSettings) {
  engine::Engine game;  // the default store is the current engine's
  engine::Settings settings;
  // Neither nested nor folder exists yet, so opening the store has to create both before the value
  // can be saved.
  settings.Set("prefs.path", (dir / "nested/folder/prefs.bin").string());
  settings.Set("prefs.key", kHexKey);
  SecurePrefs::SetDefault(SecurePrefs::FromSettings(settings));
  SecurePrefs::Default().SetInt("Level", 4);
  EXPECT_EQ(SecurePrefs::Default().Path(), dir / "nested/folder/prefs.bin");
  SecurePrefs::SetDefault(nullptr);
  EXPECT_EQ(SecurePrefs(dir / "nested/folder/prefs.bin", kHexKey).GetInt("Level"), 4);
}

// A key given on the command line or in the environment is text, however it looks; a key of
// another type in the settings file is unusable. Neither moves the profile aside.
TEST_F(PrefsStore, AKeyFromTheSettingsNeverSetsTheProfileAside) {
  std::string digits;
  // Steps of 7 modulo 10 give 0741852963 and so on: 64 decimal digits, which make a valid hex key
  // that could also be taken for a number.
  for (int i = 0; i < 64; ++i) digits += static_cast<char>('0' + (i * 7) % 10);
  ASSERT_TRUE(SecurePrefs(StorePath(), digits).SetInt("Point", 458));
  const auto before = ReadBytes(StorePath());
  struct Case {
    const char* name;
    std::function<void(engine::Settings&)> give;
    bool opens;
  };
  const Case cases[] = {
      {"--set prefs.key=<64 digits>", [&](engine::Settings& s) { s.ApplyAssignment("prefs.key=" + digits); }, true},
      {"a number in the file", [](engine::Settings& s) { s.Set("prefs.key", 1234567890); }, false},
      {"an object in the file", [](engine::Settings& s) { s.Set("prefs.key", nlohmann::json::object({{"a", 1}})); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Settings settings;
    settings.Set("prefs.path", StorePath().string());
    c.give(settings);
    auto prefs = SecurePrefs::FromSettings(settings);
    EXPECT_EQ(prefs->Persistent(), c.opens);
    // An unusable key leaves the store empty in memory, so the getter answers its default 0 rather
    // than the saved 458.
    EXPECT_EQ(prefs->GetInt("Point"), c.opens ? 458 : 0);
    if (!c.opens) {
      EXPECT_TRUE(log.Has(LogLevel::Error, "is not a 32-byte key")) << log.All();
    }
    // Closed before the comparison, so that a write made while closing would show, and so that the
    // next case finds the profile unlocked.
    prefs.reset();
    EXPECT_TRUE(dir.Names("prefs.bin.corrupt-").empty());
    EXPECT_EQ(ReadBytes(StorePath()), before);
  }
}

}  // namespace
