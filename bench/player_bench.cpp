// The player's profile on a real store file under the working folder, with the store writing on
// the calling thread (argument 0) or in the background as the game does (argument 1): the cost
// of one profile setter with its write-through (median and 99th percentile, ms), and one Prepare
// in which a challenge completes and a level is gained: how many times the store file is put in
// place, and the longest frame of the menu meanwhile.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/gmResourceSystem.h"
#include "data/gmTableSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/SecurePrefs.h"
#include "framework/FrameWork.h"
#include "player/PlayerSystem.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kKey = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

class Host : public engine::Behaviour {
  ENGINE_COMPONENT(Host)
};

// The player system over the built tables and a store file in a fresh folder.
struct PlayerBench {
  fs::path dir;
  std::unique_ptr<engine::Engine> eng;
  reef::PlayerSystem* player = nullptr;
  Host* host = nullptr;

  explicit PlayerBench(bool background) {
    engine::Log::SetConsole(false);
    std::string pattern = (fs::current_path() / "player-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    eng = std::make_unique<engine::Engine>();
    eng->SetPrefs(std::make_unique<engine::SecurePrefs>(dir / "prefs.bin", kKey));
    eng->Prefs().SetBackgroundWrites(background);
    engine::GameObject* go = eng->GetScene().CreateObject("FrameWork");
    auto* tables = go->AddComponent<reef::gmTableSystem>();
    auto* resources = go->AddComponent<reef::gmResourceSystem>();
    player = go->AddComponent<reef::PlayerSystem>();
    host = go->AddComponent<Host>();
    tables->Init();
    resources->Init();
    player->Init();
    reef::FrameWork::gTable = tables;
    reef::FrameWork::gResource = resources;
    reef::FrameWork::gPlayer = player;
    RunToEnd(tables->SysRestore());
    RunToEnd(player->SysRestore());
  }
  ~PlayerBench() {
    reef::FrameWork::gTable = nullptr;
    reef::FrameWork::gResource = nullptr;
    reef::FrameWork::gPlayer = nullptr;
    eng.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void RunToEnd(engine::Task task) {
    auto handle = host->StartTask(std::move(task), "bench");
    for (int i = 0; i < 1000 && host->IsTaskRunning(handle); ++i) eng->Frame(1.0 / 60);
  }
};

void ReportMs(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["max_ms"] = ms.back();
}

void BM_PlayerPointSetter(benchmark::State& state) {
  PlayerBench b(state.range(0) != 0);
  std::vector<double> ms;
  int point = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    b.player->SetPoint(++point);
    auto end = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    ms.push_back(seconds * 1e3);
  }
  ReportMs(state, ms);
}
BENCHMARK(BM_PlayerPointSetter)->Arg(0)->Arg(1)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// One Prepare at level 1 with 55 experience, on the first challenge with its target reached
// ("play 3 times": 10 experience, 50 points): the challenge completes, the level rises. Four
// keys change (Level, Point, Challenge, Exp); the store writes on the calling thread once per
// change, the background writer at most that often.
void BM_PlayerPrepareWithLevelUpAndChallenge(benchmark::State& state) {
  double writes = 0, worstFrame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PlayerBench b(state.range(0) != 0);
    engine::SecurePrefs& prefs = engine::SecurePrefs::Default();
    b.player->SetPoint(100);  // a profile that has every key already
    b.player->SetExp(55.0f);
    b.eng->Frame(1.0 / 60);
    b.player->challengeCurValue = 3;
    prefs.Flush();
    const std::uint64_t before = prefs.WriteCount();
    state.ResumeTiming();
    auto handle = b.host->StartTask(b.player->PrepareState(), "prepare");
    for (int frame = 0; frame < 120 || b.host->IsTaskRunning(handle); ++frame) {
      auto start = std::chrono::steady_clock::now();
      b.eng->Frame(1.0 / 60);
      worstFrame = std::max(worstFrame, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.PauseTiming();
    prefs.Flush();
    writes += static_cast<double>(prefs.WriteCount() - before);
    if (b.player->Level() != 2 || b.player->ChallengeIndex != 2 || b.player->Point() != 150)
      state.SkipWithError("the Prepare did not level up");
    state.ResumeTiming();
  }
  state.counters["store_writes"] = writes / static_cast<double>(state.iterations());
  state.counters["worst_frame_ms"] = worstFrame;
}
BENCHMARK(BM_PlayerPrepareWithLevelUpAndChallenge)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
