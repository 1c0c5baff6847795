// What painting the fish's pictures costs at start-up: the 30 store icons from the real fish
// templates (as PlayerSystem does while it loads them) and the colour rule alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/asset/AssetStore.h"
#include "engine/asset/Template.h"
#include "engine/widgets/UIAtlas.h"
#include "player/FishIcons.h"

namespace {

// Loads the fish templates Fish01.json to Fish30.json in order and stops at the first that will
// not open, so index i holds fish i + 1 and a missing file shows as a short vector. Both
// benchmarks call it before their timed loops, which keeps file reading and JSON parsing out of
// the figures.
std::vector<std::unique_ptr<engine::Template>> GameFish() {
  const std::filesystem::path assets = engine::AssetStore::DefaultRoot();
  std::vector<std::unique_ptr<engine::Template>> fish;
  for (int id = 1; id <= 30; ++id) {
    std::ifstream file(assets / "Fish" / fmt::format("Fish{:02}.json", id));
    if (!file) break;
    fish.push_back(std::make_unique<engine::Template>(nlohmann::json::parse(file)));
  }
  return fish;
}

void BM_PaintThirtyFishIcons(benchmark::State& state) {
  const auto fish = GameFish();
  if (fish.size() != 30) {
    state.SkipWithError("the fish templates are not in the asset folder");
    return;
  }
  engine::UIAtlas& atlas = engine::UIAtlas::Default();
  // One iteration paints the whole set, colour rule included; index 0 paints icon_01, and later
  // iterations reuse the same 30 names.
  for (auto _ : state)
    for (size_t i = 0; i < fish.size(); ++i)
      reef::PaintFishIcon(atlas, fmt::format("icon_{:02}", i + 1), static_cast<int>(i), *reef::FishIconColoursOf(*fish[i]));
}
BENCHMARK(BM_PaintThirtyFishIcons)->Unit(benchmark::kMillisecond);

void BM_FishIconColoursOfThirtyTemplates(benchmark::State& state) {
  const auto fish = GameFish();
  // DoNotOptimize keeps the otherwise unused result alive, so the compiler cannot drop it; the
  // time is per pass over the set, not per fish.
  for (auto _ : state)
    for (const auto& f : fish) benchmark::DoNotOptimize(reef::FishIconColoursOf(*f));
}
BENCHMARK(BM_FishIconColoursOfThirtyTemplates)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
