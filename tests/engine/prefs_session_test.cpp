// One session per profile: the lock beside the store, temporary files of each writer's own,
// folders that survive a power cut, failed writes reported at quit, and the problem the player
// is told about.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "engine/prefs/DurableFile.h"
#include "engine/core/Engine.h"
#include "engine/prefs/SecurePrefs.h"
#include "prefs_fixture.h"

using engine::LogLevel;
using engine::PrefsProblem;
using engine::SecurePrefs;
using namespace prefs_test;

namespace {

// Whether this thread can create a file in the folder now.
bool CanCreateIn(const fs::path& folder) {
  const fs::path probe = folder / "probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

class PrefsSession : public ::testing::Test {
 protected:
  fs::path StorePath() const { return dir / "prefs.bin"; }
  std::unique_ptr<SecurePrefs> Open() const { return std::make_unique<SecurePrefs>(StorePath(), kHexKey); }
  TempDir dir;
  LogCapture log;
};

TEST_F(PrefsSession, ASecondGameOnTheProfileReadsItButNeverWrites) {
  auto first = Open();
  ASSERT_TRUE(first->SetInt("Point", 500));
  const auto before = ReadBytes(StorePath());
  {
    auto second = Open();
    EXPECT_FALSE(second->Persistent());
    EXPECT_EQ(second->Problem(), PrefsProblem::Locked);
    EXPECT_TRUE(log.Has(LogLevel::Error, "in use by another game")) << log.All();
    EXPECT_EQ(second->GetInt("Point"), 500) << "the other game's progress is shown";
    EXPECT_FALSE(second->SetInt("Point", 1));
    EXPECT_FALSE(second->Flush());
  }
  EXPECT_EQ(ReadBytes(StorePath()), before) << "the second game wrote nothing, even at its end";

  // Another process is refused as well, while the first game goes on saving.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SecurePrefs other(StorePath(), kHexKey);
    ::_exit(!other.Persistent() && other.Problem() == PrefsProblem::Locked && !other.SetInt("Point", 2) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(first->SetInt("Point", 600));
  first.reset();

  // Once the first game has ended, the next one has the profile.
  auto next = Open();
  EXPECT_TRUE(next->Persistent());
  EXPECT_EQ(next->Problem(), PrefsProblem::None);
  EXPECT_EQ(next->GetInt("Point"), 600);
}

TEST_F(PrefsSession, EachWriteHasATemporaryFileOfItsOwnAndForeignOnesAreLeftAlone) {
  const fs::path a = engine::TempNameFor(StorePath()), b = engine::TempNameFor(StorePath());
  EXPECT_NE(a, b);
  EXPECT_TRUE(engine::IsTempNameOf(a, StorePath()));
  EXPECT_FALSE(engine::IsTempNameOf(dir / "prefs.bin.tmp", StorePath()));
  EXPECT_FALSE(engine::IsTempNameOf(dir / "prefs.bin.tmp-1-2.keep", StorePath()));

  WriteBytes(dir / "prefs.bin.tmp", {1, 2, 3});  // another program's name, not ours
  WriteBytes(a, {4});                            // left by a write of ours that was cut short
  {
    auto holder = Open();
    EXPECT_FALSE(fs::exists(a)) << "the lock holder clears what its own cut-short writes left";
    WriteBytes(b, {5});  // as if another writer were halfway (it could not be, holding no lock)
    auto second = Open();
    EXPECT_TRUE(fs::exists(b)) << "a game without the lock deletes nothing";
    ASSERT_TRUE(holder->SetInt("Point", 1));
    ASSERT_TRUE(holder->SetInt("Point", 2));
  }
  EXPECT_EQ(ReadBytes(dir / "prefs.bin.tmp"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(dir.Names("prefs.bin.tmp-").size() <= 1u) << "no temporary file of the holder's own writes stays";
}

std::mutex syncedMutex;
std::vector<fs::path> synced;
void RecordSync(const fs::path& folder) {
  std::lock_guard lock(syncedMutex);
  synced.push_back(folder);
}

TEST_F(PrefsSession, FoldersCreatedForANewProfileAreDurableBeforeTheFirstWrite) {
  synced.clear();
  engine::SetFolderSyncObserver(&RecordSync);
  const fs::path path = dir / "data" / "reefdash" / "prefs.bin";
  {
    SecurePrefs prefs(path, kHexKey);
    ASSERT_TRUE(prefs.Persistent());
    // Each new folder's entry is synced in its parent, outermost first, before anything is written.
    ASSERT_GE(synced.size(), 2u);
    EXPECT_EQ(synced[0], dir.Path());
    EXPECT_EQ(synced[1], dir / "data");
    ASSERT_TRUE(prefs.SetInt("Point", 5));
    EXPECT_EQ(synced.back(), dir / "data" / "reefdash");
  }
  engine::SetFolderSyncObserver(nullptr);
  EXPECT_EQ(fs::status(dir / "data").permissions() & fs::perms::all, fs::perms::owner_all);

  // A file where a folder should be: a clear error, memory only.
  WriteBytes(dir / "blocked", {1});
  SecurePrefs blocked(dir / "blocked" / "prefs.bin", kHexKey);
  EXPECT_FALSE(blocked.Persistent());
  EXPECT_TRUE(log.Has(LogLevel::Error, "blocked is not a folder")) << log.All();
}

// A write that fails and is never made good is an error at the end, whether the store writes in
// the background or not; CloseDefault (the game's quit) answers false for it.
TEST_F(PrefsSession, AWriteLostAtQuitIsLoggedAndReported) {
  engine::Engine game;  // the default store is the current engine's
  for (bool background : {false, true}) {
    SCOPED_TRACE(background ? "background" : "synchronous");
    TempDir local;
    const fs::path folder = local / "save";
    fs::create_directory(folder);
    LogCapture capture;
    PermissionsBind bind;  // a writer thread started inside is bound too
    auto prefs = std::make_unique<SecurePrefs>(folder / "prefs.bin", kHexKey);
    prefs->SetBackgroundWrites(background);
    ASSERT_TRUE(prefs->SetInt("Point", 10));
    ASSERT_TRUE(prefs->Flush());
    ::chmod(folder.c_str(), 0500);
    if (CanCreateIn(folder)) GTEST_SKIP() << "permissions do not bind here";
    prefs->SetInt("Point", 468);
    SecurePrefs::SetDefault(std::move(prefs));
    EXPECT_FALSE(SecurePrefs::CloseDefault());
    ::chmod(folder.c_str(), 0700);
    EXPECT_TRUE(capture.Has(LogLevel::Error, "the preferences were not saved")) << capture.All();
    EXPECT_TRUE(capture.Has(LogLevel::Error, "were not saved; they are lost")) << capture.All();
    EXPECT_EQ(SecurePrefs(folder / "prefs.bin", kHexKey).GetInt("Point"), 10);
  }
  EXPECT_TRUE(SecurePrefs::CloseDefault()) << "a store in memory only: nothing lost";
}

TEST_F(PrefsSession, TheProblemSaysWhyTheProfileIsNotSavedAndClearsWhenAWriteSucceeds) {
  {
    auto prefs = Open();
    EXPECT_EQ(prefs->Problem(), PrefsProblem::None);
    ASSERT_TRUE(prefs->SetInt("Point", 1));
    ::chmod(dir.Path().c_str(), 0500);
    {
      PermissionsBind bind;
      if (CanCreateIn(dir.Path())) GTEST_SKIP() << "permissions do not bind here";
      EXPECT_FALSE(prefs->SetInt("Point", 2));
    }
    ::chmod(dir.Path().c_str(), 0700);
    EXPECT_EQ(prefs->Problem(), PrefsProblem::ReadOnly);
    EXPECT_TRUE(prefs->SetInt("Point", 3));
    EXPECT_EQ(prefs->Problem(), PrefsProblem::None);
  }
  WriteBytes(StorePath(), {'n', 'o', 'i', 's', 'e'});
  auto damaged = Open();
  EXPECT_EQ(damaged->Problem(), PrefsProblem::MovedAside);
  EXPECT_TRUE(fs::exists(damaged->MovedAsideTo()));
  damaged.reset();
  EXPECT_EQ(SecurePrefs(dir / "other.bin", "not a key").Problem(), PrefsProblem::Unusable);
}

}  // namespace
