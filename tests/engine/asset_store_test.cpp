/*
 * Checks how assets are found, read, cached and refused, and how templates and scenes are built
 * from them. Tests write files into a temporary folder, point an AssetStore at it and ask for an
 * extensionless path; the requested type decides which file is read. The fixtures build on one
 * another: the base one captures the log, and the derived ones add an engine, one of them also a
 * behaviour that runs asynchronous loads as tasks. The current engine, the log capture, the
 * settings and the environment reach beyond a single object, so a test must mind what it leaves in
 * them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/asset/DefaultAssets.h"
#include "engine/asset/SceneLoader.h"
#include "engine/asset/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/prefs/SecurePrefs.h"
#include "tests/engine/AssetTestKit.h"

using engine::AssetStore;
using engine::AudioClip;
using engine::LogLevel;
using engine::Template;
using engine::TextAsset;
using assettest::Probe;

namespace {

// The asset and preference stores the game reaches are the current engine's, made with it; with
// no engine there are none, and asking is a program fault rather than a store made on the spot.
TEST(EngineStores, TheDefaultStoresAreTheCurrentEnginesAndNoneWithoutAnEngine) {
  EXPECT_THROW(engine::Assets(), std::logic_error);
  EXPECT_THROW(engine::SecurePrefs::Default(), std::logic_error);
  // Without an engine there is no place to keep a store, so handing one over throws, while passing
  // null is accepted.
  EXPECT_THROW(engine::SetAssets(std::make_unique<AssetStore>()), std::logic_error);
  engine::SetAssets(nullptr);  // nothing to let go of
  engine::Engine first, second;
  EXPECT_EQ(&engine::Assets(), &second.Assets());
  // The engine made last is the current one, so both lookups answer from second until a
  // CurrentScope names another.
  EXPECT_EQ(&engine::SecurePrefs::Default(), &second.Prefs());
  {
    engine::Engine::CurrentScope scope(&first);
    EXPECT_EQ(&engine::Assets(), &first.Assets());
    EXPECT_EQ(&engine::SecurePrefs::Default(), &first.Prefs());
    // Written while first is current, so the key lands in first's preferences; the HasKey check on
    // second shows that the stores are separate.
    engine::SecurePrefs::Default().SetInt("Only", 1);
  }
  EXPECT_NE(&first.Assets(), &second.Assets());
  EXPECT_FALSE(second.Prefs().HasKey("Only"));
  EXPECT_FALSE(first.Prefs().Persistent()) << "an engine keeps its profile in memory until it is given one";
}

size_t CountAt(LogLevel level) {
  size_t n = 0;
  // The comparison adds 0 or 1 per line. Only lines recorded since the last StartCapture are seen,
  // which lets a test count the messages of one step.
  for (const auto& line : engine::Log::Captured()) n += line.level == level;
  return n;
}

class AssetStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::StartCapture(); }
  void TearDown() override { engine::Log::StopCapture(); }
  assettest::AssetFolder folder_;
};

TEST_F(AssetStoreTest, TheKindPicksTheFileAndEachKindIsCachedApart) {
  folder_.Write("Data/a.txt", "plain");
  folder_.Write("Data/a.xml", "<x/>");
  folder_.Write("Data/a.json", R"({"name": "A"})");
  // The length is given because the content starts with a zero byte; built from the bare literal,
  // the string would be empty.
  folder_.Write("Data/b.bytes", std::string("\0\1\2", 3));
  AssetStore store(folder_.Root());

  auto text = store.Load<TextAsset>("Data/a");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), "<x/>");  // .xml comes before .txt
  EXPECT_EQ(text->Name(), "a");
  EXPECT_EQ(text->Path(), "Data/a");
  auto tpl = store.Load<Template>("Data/a");
  ASSERT_NE(tpl, nullptr);
  EXPECT_EQ(tpl->Name(), "A");
  EXPECT_EQ(store.Load<AudioClip>("Data/a"), nullptr);
  EXPECT_EQ(store.Load<TextAsset>("Data/b")->Bytes(), (std::vector<std::uint8_t>{0, 1, 2}));

  EXPECT_EQ(store.Load<TextAsset>("Data/a"), text);
  EXPECT_EQ(store.Load<Template>("Data/a"), tpl);
  // Two entries for Data/a, one as text and one as template, plus one for Data/b. The failed
  // AudioClip lookup and the repeated loads add nothing.
  EXPECT_EQ(store.CachedCount(), 3u);
}

TEST_F(AssetStoreTest, MissingAnswersNothingQuietlyAndBrokenTemplatesAreLogged) {
  folder_.Write("Prefabs/Broken.json", "{ \"name\": ");
  AssetStore store(folder_.Root());
  EXPECT_EQ(store.Load<TextAsset>("Tables/None"), nullptr);
  EXPECT_EQ(store.Load<Template>("Data/a.json"), nullptr);  // paths carry no extension
  EXPECT_EQ(engine::Log::Captured().size(), 0u);
  // Here a file exists but its JSON stops after the colon: the answer is still null, but unlike a
  // missing file it leaves one error naming the path.
  EXPECT_EQ(store.Load<Template>("Prefabs/Broken"), nullptr);
  EXPECT_EQ(CountAt(LogLevel::Error), 1u);
  EXPECT_TRUE(engine::Log::CapturedContains("Prefabs/Broken"));
}

TEST_F(AssetStoreTest, PathsThatLeaveTheRootAreRefusedWithAWarning) {
  // Real files stand behind the links and the absolute path, so a null answer there means refusal
  // rather than an absent file.
  assettest::AssetFolder outside;
  outside.Write("secret.txt", "key");
  outside.Write("Dir/secret.txt", "key");
  folder_.Write("Data/inner.txt", "fine");
  folder_.Write("Data/ok.txt", "ok");
  std::filesystem::create_symlink(outside.Root() / "secret.txt", folder_.Root() / "Data/link.txt");
  std::filesystem::create_directory_symlink(outside.Root() / "Dir", folder_.Root() / "Escape");
  std::filesystem::create_symlink(folder_.Root() / "Data/inner.txt", folder_.Root() / "Data/alias.txt");
  AssetStore store(folder_.Root());

  const std::string absolute = (outside.Root() / "secret").string();
  // Covers climbing out at the start and in the middle of a path, an absolute path, a linked file,
  // a linked directory, a backslash and the bare parent. The backslash path is refused although
  // Data/ok.txt exists, because of its separator.
  const std::string escapes[] = {"../" + outside.Root().filename().string() + "/secret",
                                 "Data/../../" + outside.Root().filename().string() + "/secret",
                                 absolute, "Data/link", "Escape/secret", "Data\\ok", ".."};
  for (const std::string& path : escapes) {
    // Starting the capture again drops the earlier lines, so each path has to produce exactly one
    // warning of its own.
    engine::Log::StartCapture();
    EXPECT_EQ(store.Load<TextAsset>(path), nullptr) << path;
    EXPECT_EQ(CountAt(LogLevel::Warning), 1u) << path;
  }
  // A link that stays inside the root is an ordinary asset; so is "." inside a path.
  ASSERT_NE(store.Load<TextAsset>("Data/alias"), nullptr);
  EXPECT_EQ(store.Load<TextAsset>("Data/alias")->Text(), "fine");
  EXPECT_NE(store.Load<TextAsset>("./Data/ok"), nullptr);
}

TEST_F(AssetStoreTest, WavClipsKnowTheirLength) {
  // 8000 Hz mono 16-bit PCM: 16000 bytes per second; 4000 data bytes are a quarter second.
  auto le = [](std::uint32_t v, int n) {
    // Appends the lowest byte first, as WAV expects: le(8000, 4) gives 40 1F 00 00 in hex.
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return s;
  };
  std::string data(4000, '\0');
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36, plus 4000 of samples, for a file of 4044 bytes.
  std::string wav = "RIFF" + le(36 + 4000, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                    le(8000, 4) + le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(4000, 4) + data;
  folder_.Write("Sounds/beep.wav", wav);
  folder_.Write("Sounds/noise.ogg", "OggS");
  AssetStore store(folder_.Root());
  auto beep = store.Load<AudioClip>("Sounds/beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_DOUBLE_EQ(beep->Length(), 0.25);
  EXPECT_EQ(beep->Bytes().size(), wav.size());
  EXPECT_EQ(beep->Name(), "beep");
  auto noise = store.Load<AudioClip>("Sounds/noise");
  ASSERT_NE(noise, nullptr);
  // Four bytes name the format but hold no stream to measure; the load still yields a clip, with
  // length zero.
  EXPECT_EQ(noise->Length(), 0.0);
}

TEST_F(AssetStoreTest, TheRootComesFromTheSettingThenTheEnvironment) {
  auto& settings = engine::Settings::Get();
  const char* previous = std::getenv("REEF_ASSETS");
  // Copied into a string because the setenv call below may invalidate the pointer that getenv
  // returned.
  std::string saved = previous ? previous : "";
  ::setenv("REEF_ASSETS", "from-env", 1);
  settings.Set("assets.root", "");
  EXPECT_EQ(AssetStore::DefaultRoot(), std::filesystem::path("from-env"));
  settings.Set("assets.root", "from-setting");
  // REEF_ASSETS still holds from-env here, so this shows that the setting wins over the
  // environment.
  EXPECT_EQ(AssetStore::DefaultRoot(), std::filesystem::path("from-setting"));
  ::unsetenv("REEF_ASSETS");
  settings.Set("assets.root", "");
  EXPECT_EQ(AssetStore::DefaultRoot().filename(), "assets");
  if (previous) ::setenv("REEF_ASSETS", saved.c_str(), 1);
}

// Runs LoadAsync from a behaviour's task and counts the callbacks.
class Loader : public engine::Behaviour {
  ENGINE_COMPONENT(Loader)
};

// Filled in by the callback of one load. The callback holds it by reference, so it must outlive
// the task.
template <typename T>
struct AsyncResult {
  int calls = 0;
  std::shared_ptr<T> asset;
  std::uint64_t frame = 0;
};

// Member order matters: the engine must exist before loader_ is created in its scene, and the
// folder in the base class before store_ takes its root. The scene owns the loader; the pointer
// here only borrows it.
class AsyncLoadTest : public AssetStoreTest {
 protected:
  template <typename T>
  void Start(AsyncResult<T>& result, const std::string& path) {
    auto callback = [&result](std::shared_ptr<T> asset) {
      ++result.calls;
      result.asset = std::move(asset);
      result.frame = engine::Time::FrameCount();
    };
    // The load is a task of the loader, so it advances with the engine's frames and ends when that
    // object is deactivated.
    loader_->StartTask(store_.LoadAsync<T>(path, callback), "load");
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) engine_.Frame(1.0 / 60);
  }
  engine::Engine engine_;
  Loader* loader_ = engine_.GetScene().CreateObject("Loader")->AddComponent<Loader>();
  AssetStore store_{folder_.Root()};
};

TEST_F(AsyncLoadTest, CallsBackOnceInALaterFrame) {
  folder_.Write("UI/_Menu.json", R"({"name": "_Menu"})");
  folder_.Write("Tables/TableList.xml", "<TableList/>");
  AsyncResult<Template> menu, missing, otherKind;
  AsyncResult<TextAsset> list;
  std::uint64_t startFrame = engine::Time::FrameCount();
  Start(menu, "UI/_Menu");
  Start(missing, "UI/_None");
  // TableList exists only as .xml, which is no template file, so this request ends in null just
  // like the missing one.
  Start(otherKind, "Tables/TableList");
  Start(list, "Tables/TableList");
  EXPECT_EQ(menu.calls + missing.calls + otherKind.calls + list.calls, 0);

  // The files are read on a worker thread: frames go on until it is done (a generous bound: a
  // loaded machine may leave the worker waiting for seconds).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((menu.calls == 0 || list.calls == 0 || missing.calls == 0 || otherKind.calls == 0) &&
         std::chrono::steady_clock::now() < deadline) {
    RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Extra frames give a second callback the chance to show up before the counts are checked.
  RunFrames(5);
  EXPECT_EQ(menu.calls, 1);
  EXPECT_EQ(missing.calls, 1);
  EXPECT_EQ(otherKind.calls, 1);
  EXPECT_EQ(list.calls, 1);
  ASSERT_NE(menu.asset, nullptr);
  EXPECT_EQ(menu.asset->Name(), "_Menu");
  EXPECT_EQ(missing.asset, nullptr);
  EXPECT_EQ(otherKind.asset, nullptr);
  ASSERT_NE(list.asset, nullptr);
  EXPECT_GT(menu.frame, startFrame);
  EXPECT_GT(missing.frame, startFrame);
  // The loaded asset is the cached one.
  EXPECT_EQ(store_.Load<Template>("UI/_Menu"), menu.asset);

  // A cached asset also arrives in a later frame, not at once.
  AsyncResult<Template> again;
  Start(again, "UI/_Menu");
  EXPECT_EQ(again.calls, 0);
  RunFrames(1);
  EXPECT_EQ(again.calls, 1);
  EXPECT_EQ(again.asset, menu.asset);
}

// With nothing drawn (the standard modules without a device) frames turned while a worker
// reads are wasted: the file is read when the task resumes, so the load takes exactly one frame.
TEST_F(AsyncLoadTest, WithoutADeviceTheFileIsReadInTheNextFrame) {
  engine_.InstallStandardModules(nullptr, true);
  // The exact one-frame count below holds only in this mode; with a worker thread the number of
  // frames varies.
  ASSERT_TRUE(engine_.ReadsOnMainThread());
  folder_.Write("UI/_Menu.json", R"({"name": "_Menu"})");
  AsyncResult<Template> menu, missing;
  const std::uint64_t startFrame = engine::Time::FrameCount();
  Start(menu, "UI/_Menu");
  Start(missing, "UI/_None");
  EXPECT_EQ(menu.calls + missing.calls, 0);
  RunFrames(1);
  EXPECT_EQ(menu.calls, 1);
  EXPECT_EQ(missing.calls, 1);
  ASSERT_NE(menu.asset, nullptr);
  EXPECT_EQ(menu.asset->Name(), "_Menu");
  EXPECT_EQ(menu.frame, startFrame + 1);
  EXPECT_EQ(store_.Load<Template>("UI/_Menu"), menu.asset);
  engine::Engine::ShutdownStandardModules();
}

TEST_F(AsyncLoadTest, AStoppedLoadNeverCallsBack) {
  folder_.Write("UI/_Menu.json", R"({"name": "_Menu"})");
  AsyncResult<Template> menu;
  Start(menu, "UI/_Menu");
  loader_->GetGameObject().SetActive(false);  // stops the behaviour's tasks
  RunFrames(10);
  EXPECT_EQ(menu.calls, 0);
}

class AssetFieldTest : public AssetStoreTest {
 protected:
  engine::Engine engine_;
};

TEST_F(AssetFieldTest, TemplateFieldsLoadOtherTemplatesByPath) {
  folder_.Write("Prefabs/Spark.json", R"({"name": "Spark", "components": [{"type": "Marker"}]})");
  // A template naming itself loads once, without building itself again.
  folder_.Write("Prefabs/Fish.json", R"({"name": "Fish", "components": [{"type": "Probe",
      "fields": {"prefab": "Prefabs/Spark"}}], "children": [{"name": "Echo", "components": [{"type": "Probe",
      "fields": {"prefab": "Prefabs/Fish"}}]}]})");
  AssetStore store(folder_.Root());
  auto fishTemplate = store.Load<Template>("Prefabs/Fish");
  ASSERT_NE(fishTemplate, nullptr);
  engine::GameObject* fish = engine::Instantiate(fishTemplate);
  auto* probe = fish->GetComponent<Probe>();
  ASSERT_NE(probe->prefab, nullptr);
  EXPECT_EQ(probe->prefab, store.Load<Template>("Prefabs/Spark"));
  EXPECT_EQ(fish->GetTransform().Find("Echo")->GetGameObject().GetComponent<Probe>()->prefab, fishTemplate);

  engine::GameObject* spark = engine::Instantiate(probe->prefab, &fish->GetTransform());
  EXPECT_NE(spark->GetComponent<assettest::Marker>(), nullptr);
  // Writing turns the template pointer back into the path it was loaded from.
  EXPECT_EQ(Template::Write(*fish)["components"][0]["fields"]["prefab"], "Prefabs/Spark");

  folder_.Write("Prefabs/Bad.json", R"({"name": "Bad", "components": [{"type": "Probe",
      "fields": {"prefab": "Prefabs/Gone"}}]})");
  try {
    // Prefabs/Bad itself is well-formed; what fails is the asset its field names. The error keeps
    // apart the template's path, the component and field, and the detail with the missing path.
    engine::Instantiate(store.Load<Template>("Prefabs/Bad"));
    FAIL() << "a missing asset was accepted";
  } catch (const engine::TemplateError& e) {
    EXPECT_EQ(e.TemplatePath(), "Prefabs/Bad");
    EXPECT_EQ(e.Field(), "Probe.prefab");
    EXPECT_NE(e.Detail().find("Prefabs/Gone"), std::string::npos);
  }
}

TEST_F(AssetFieldTest, LoadSceneReplacesTheSceneAndSkipsRootsThatDoNotBuild) {
  folder_.Write("Scenes/Main.json", R"({"name": "Main", "children": [
      {"name": "Good", "components": [{"type": "Probe", "fields": {"target": "Child"}}],
       "children": [{"name": "Child"}]},
      {"name": "Broken", "components": [{"type": "Nope"}]},
      {"name": "Hidden", "active": false}]})");
  AssetStore store(folder_.Root());
  engine::Scene& scene = engine_.GetScene();
  engine::GameObject* kept = scene.CreateObject("Kept");
  engine::DontDestroyOnLoad(kept);
  scene.CreateObject("Old");

  EXPECT_FALSE(engine::LoadScene(store, "Scenes/None"));
  EXPECT_NE(scene.Find("Old"), nullptr);  // a missing scene leaves the current one

  engine::Log::StartCapture();
  EXPECT_TRUE(engine::LoadScene(store, "Scenes/Main"));
  engine_.Frame(1.0 / 60);
  EXPECT_EQ(scene.Find("Old"), nullptr);
  EXPECT_NE(scene.Find("Kept"), nullptr);
  engine::GameObject* good = scene.Find("Good");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->GetComponent<Probe>()->target, scene.Find("Good/Child"));
  EXPECT_EQ(scene.Find("Broken"), nullptr);
  std::vector<std::string> roots;
  for (auto* root : scene.Roots()) roots.push_back(root->Name());
  // The surviving root comes first, then the file's roots in their order. Hidden is inactive but
  // still built; Broken left nothing behind except one error.
  EXPECT_EQ(roots, (std::vector<std::string>{"Kept", "Good", "Hidden"}));
  EXPECT_EQ(CountAt(LogLevel::Error), 1u);
  EXPECT_TRUE(engine::Log::CapturedContains("Scenes/Main', object 'Broken', field 'Nope'"));
}

}  // namespace
