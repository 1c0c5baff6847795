// Files from outside are read regular-only and bounded: a FIFO, a device or a folder is refused
// at once by name, a file beyond its kind's cap is refused before it fills memory. The store and
// the assets read through the same reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>

#include "engine/asset/AssetStore.h"
#include "engine/asset/TextAsset.h"
#include "engine/core/BoundedRead.h"
#include "engine/prefs/SecurePrefs.h"
#include "tests/engine/AssetTestKit.h"
#include "tests/engine/prefs_fixture.h"

using namespace prefs_test;

namespace {

// Runs `read` on a thread and fails (instead of hanging the suite) when it does not return.
template <typename F>
auto WithinSeconds(F read) {
  auto result = std::async(std::launch::async, read);
  if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the read hangs";
    std::abort();  // the thread cannot be joined
  }
  return result.get();
}

class BoundedRead : public ::testing::Test {
 protected:
  BoundedRead() {
    WriteBytes(dir / "small", {1, 2, 3});
    WriteBytes(dir / "exact", std::vector<std::uint8_t>(64, 7));
    WriteBytes(dir / "big", std::vector<std::uint8_t>(65, 7));
    EXPECT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_directory(dir / "folder");
  }
  TempDir dir;
};

TEST_F(BoundedRead, OnlyRegularFilesWithinTheCapAreRead) {
  struct Case {
    const char* name;
    engine::ReadStatus status;
    const char* error;  // part of the message, which always names the file
  };
  const Case cases[] = {
      {"small", engine::ReadStatus::Ok, ""},
      {"exact", engine::ReadStatus::Ok, ""},
      {"big", engine::ReadStatus::Failed, "is larger than 64 bytes"},
      {"missing", engine::ReadStatus::Missing, ""},
      {"fifo", engine::ReadStatus::Failed, "is not a regular file"},
      {"zero", engine::ReadStatus::Failed, "is not a regular file"},
      {"folder", engine::ReadStatus::Failed, "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> out{9};
    std::string error;
    const fs::path path = dir / c.name;
    EXPECT_EQ(WithinSeconds([&] { return engine::ReadBoundedFile(path, 64, out, error); }), c.status);
    if (c.status == engine::ReadStatus::Failed) {
      EXPECT_NE(error.find(path.string()), std::string::npos) << error;
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_TRUE(out.empty());
    }
  }
  std::vector<std::uint8_t> out;
  std::string error;
  ASSERT_EQ(engine::ReadBoundedFile(dir / "small", 64, out, error), engine::ReadStatus::Ok);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3}));
}

// The store itself: each unusable file keeps the session in memory, names the file and leaves
// it as it is.
TEST_F(BoundedRead, AStoreThatIsNoRegularFileOrTooLargeRunsInMemoryAndStaysUntouched) {
  WriteBytes(dir / "huge", std::vector<std::uint8_t>(engine::read_limit::kStore + 1, 1));
  for (const char* name : {"fifo", "zero", "huge"}) {
    SCOPED_TRACE(name);
    LogCapture log;
    const fs::path path = dir / name;
    auto prefs = WithinSeconds([&] { return std::make_unique<engine::SecurePrefs>(path, kHexKey); });
    EXPECT_FALSE(prefs->Persistent());
    EXPECT_FALSE(prefs->SetInt("Point", 5));
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, path.string())) << log.All();
    EXPECT_TRUE(dir.Names(std::string(name) + ".corrupt-").empty());
  }
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_EQ(fs::file_size(dir / "huge"), engine::read_limit::kStore + 1);
}

TEST_F(BoundedRead, AnAssetThatIsAFifoIsRefusedByName) {
  assettest::AssetFolder folder;
  folder.Write("Tables/Real.xml", "<x/>");
  ASSERT_EQ(::mkfifo((folder.Root() / "Tables/Pipe.xml").c_str(), 0600), 0);
  engine::AssetStore store(folder.Root());
  LogCapture log;
  EXPECT_EQ(WithinSeconds([&] { return store.Load<engine::TextAsset>("Tables/Pipe"); }), nullptr);
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "Pipe.xml is not a regular file")) << log.All();
  EXPECT_NE(store.Load<engine::TextAsset>("Tables/Real"), nullptr);
}

}  // namespace
