// The game started on a damaged copy of its installation: cut tables, malformed string files,
// missing or broken templates, settings of the wrong type. It must never crash: it boots as far
// as it can (and where the damage leaves the game playable, plays a whole run), and its log
// names every damaged file and key, not only the first one met.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/app/GameProcess.h"

namespace {

using namespace std::chrono_literals;
using reef::test::GameProcess;

struct Damage {
  enum Kind { Cut, Replace, Remove } kind;
  std::string file;  // inside the asset folder
  std::string text;  // Replace: the new content
};

struct DamageCase {
  std::string name;
  std::vector<Damage> damage;
  std::vector<std::string> settings;  // --set key=value
  std::vector<std::string> named;     // each must appear in a warning or error line
  bool plays = false;                 // the autopilot still finishes a run (else: boot to the menu)
};

void Apply(const std::filesystem::path& root, const Damage& d) {
  const std::filesystem::path file = root / d.file;
  switch (d.kind) {
    case Damage::Cut:
      std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
      break;
    case Damage::Replace:
      std::ofstream(file, std::ios::binary | std::ios::trunc) << d.text;
      break;
    case Damage::Remove:
      std::filesystem::remove(file);
      break;
  }
}

std::vector<DamageCase> Cases() {
  const Damage cutExp{Damage::Cut, "Tables/exp.bytes", {}};
  const Damage cutSound{Damage::Cut, "Tables/sound.bytes", {}};
  const Damage badEnglish{Damage::Replace, "Tables/UIString_en.xml", "<messages><message mid=\"1\">Start</mess"};
  const Damage badJapanese{Damage::Replace, "Tables/UIString_jp.xml", "<messages><message mid=\"one\">x</message></messages>"};
  const Damage noArea{Damage::Remove, "Course/Area07.json", {}};
  const Damage noStart{Damage::Remove, "Course/Start.json", {}};
  const Damage noFish{Damage::Remove, "Fish/Fish05.json", {}};
  const Damage noPanel{Damage::Remove, "UI/_Ranking.json", {}};
  const Damage badPanel{Damage::Replace, "UI/_Setting.json", "{\"name\": \"_Setting\", \"components\": [{"};
  const Damage badEffect{Damage::Replace, "Prefabs/Fish_DieFX.json", "{\"name\": \"Fish_DieFX\", \"children\": ["};
  // (A text setting takes any value given on the command line as text: none of those here.)
  const std::vector<std::string> wrongTypes = {"window.targetFrameRate=fast", "input.referenceHeight=tall",
                                               "ui.fpsLabel=7", "window.vsync=often",
                                               "gameService.available=yes"};
  std::vector<std::string> allSettings = wrongTypes;
  allSettings.push_back("ranking.timeoutSeconds=soon");  // read when a best time is sent
  // Each damage alone boots to the menu; all of them at once still play a whole run (the broken
  // effect is only loaded when the fish crashes; without the start piece the course must still
  // come).
  return {
      {"two cut tables", {cutExp, cutSound}, {}, {"Tables/exp", "Tables/sound"}, false},
      {"two malformed string files", {badEnglish, badJapanese}, {}, {"Tables/UIString_en", "Tables/UIString_jp"}, false},
      {"missing and broken templates",
       {noArea, noFish, noPanel, badPanel},
       {},
       {"Course/Area07", "Fish/Fish05", "UI/_Ranking", "UI/_Setting"},
       false},
      {"settings of the wrong type",
       {},
       wrongTypes,
       {"window.targetFrameRate", "input.referenceHeight", "ui.fpsLabel", "window.vsync",
        "gameService.available"},
       false},
      {"all at once",
       {cutExp, cutSound, badEnglish, badJapanese, noArea, noStart, noFish, noPanel, badEffect},
       allSettings,
       {"Tables/exp", "Tables/sound", "Tables/UIString_en", "Tables/UIString_jp", "Course/Area07", "Course/Start",
        "Fish/Fish05", "UI/_Ranking", "Prefabs/Fish_DieFX", "window.targetFrameRate", "input.referenceHeight",
        "ui.fpsLabel", "window.vsync", "gameService.available", "ranking.timeoutSeconds"},
       true},
  };
}

class DamagedInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("reef-damaged-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    if (!HasFailure()) std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
};

TEST_F(DamagedInstall, NeverCrashesAndNamesEveryDamagedFileAndKey) {
  const char* built = std::getenv("REEF_ASSETS");
  ASSERT_NE(built, nullptr);
  int n = 0;
  for (const DamageCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path root = dir / ("assets-" + std::to_string(++n));
    std::filesystem::copy(built, root, std::filesystem::copy_options::recursive);
    for (const Damage& d : c.damage) Apply(root, d);

    std::vector<std::string> args = {"--headless", "--dt", "0.0333", "--set", "window.width=320",
                                     "--set", "window.height=180", "--set", "assets.root=" + root.string(),
                                     "--set", "prefs.path=" + (dir / ("prefs-" + std::to_string(n) + ".bin")).string(),
                                     "--set", "ranking.serverUrl=http://127.0.0.1:9/reefDash/reefDash.php"};
    for (const std::string& s : c.settings) args.insert(args.end(), {"--set", s});
    if (c.plays) args.insert(args.end(), {"--autopilot", "1", "--seed", std::to_string(n), "--give-up", "20"});
    else args.insert(args.end(), {"--frames", "200"});

    GameProcess game(args, dir / ("game-" + std::to_string(n) + ".log"));
    ASSERT_TRUE(game.Started()) << GameProcess::Binary();
    ASSERT_TRUE(game.Wait(600s)) << "the game did not end";
    const std::string said = game.Output();
    EXPECT_TRUE(game.ExitCode().has_value()) << "the game was killed (" << game.How() << "):\n" << said;
    if (c.plays) {
      EXPECT_EQ(game.ExitCode(), 0) << "the autopilot did not finish its run:\n" << said;
    } else {
      EXPECT_NE(said.find("SetGameState Prepare"), std::string::npos) << "the menu did not come up:\n" << said;
    }
    for (const std::string& report : reef::test::CrashReports(said)) ADD_FAILURE() << report;

    std::vector<std::string> complaints = reef::test::LogLines(said, "warning");
    for (const std::string& e : reef::test::LogLines(said, "error")) complaints.push_back(e);
    for (const std::string& name : c.named) {
      bool found = false;
      for (const std::string& line : complaints) found = found || line.find(name) != std::string::npos;
      EXPECT_TRUE(found) << "the log does not name " << name << ":\n" << said;
    }
  }
}

}  // namespace
