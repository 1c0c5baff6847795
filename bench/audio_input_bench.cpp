// The frame cost of sound and steering: 32 audio sources on the simulated device (looping music
// and one-shots restarted as they end) and a drag delivered to 30 steered objects each frame.
// Reports time per frame, the ratio to the 16.7 ms budget and heap allocations per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/AllocCounter.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputInjector.h"
#include "engine/input/ManualTranslate2D.h"
#include "engine/input/TouchInput.h"

namespace {

// A mono 16-bit 8 kHz WAV of silence.
std::vector<std::uint8_t> Wav(int frames) {
  const std::uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                   16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1f, 0, 0, 0x80, 0x3e, 0, 0, 2, 0, 16, 0,
                                   'd', 'a', 't', 'a', 0, 0, 0, 0};
  const auto data = static_cast<std::uint32_t>(frames * 2);
  std::vector<std::uint8_t> b(sizeof header + data, 0);
  std::memcpy(b.data(), header, sizeof header);
  for (int i = 0; i < 4; ++i) b[40 + i] = static_cast<std::uint8_t>(data >> (8 * i));
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>((36 + data) >> (8 * i));
  return b;
}

// Restarts its one-shot whenever it has ended, as the sound system's players do.
class Repeater : public engine::Behaviour {
  ENGINE_COMPONENT(Repeater)
 public:
  engine::AudioSource* source = nullptr;
  void Update() override {
    if (!source->IsPlaying()) source->Play();
  }
};

void BM_SoundAndSteeringFrame(benchmark::State& state) {
  engine::Engine e;
  engine::Audio::Install(e, /*headless=*/true);
  engine::Input::Install(e);
  auto shot = std::make_shared<engine::AudioClip>("shot", Wav(800));     // 0.1 s
  auto music = std::make_shared<engine::AudioClip>("music", Wav(80000));  // 10 s
  for (int i = 0; i < 32; ++i) {
    auto* go = e.GetScene().CreateObject("sound");
    auto* s = go->AddComponent<engine::AudioSource>();
    s->SetClip(i % 4 == 0 ? music : shot);
    s->SetLoop(i % 4 == 0);
    s->Play();
    go->AddComponent<Repeater>()->source = s;
  }
  e.GetScene().CreateObject("input")->AddComponent<engine::TouchInput>();
  for (int i = 0; i < 30; ++i) e.GetScene().CreateObject("fish")->AddComponent<engine::ManualTranslate2D>();

  // A finger held down and moved 2 px right and 1 up by every event.
  engine::InputInjector hand(e);
  auto move = [&hand] { hand.MoveTo({hand.Pointer().x + 2, hand.Pointer().y - 1}); };
  hand.Press({600, 360});
  for (int i = 0; i < 30; ++i) {  // warm: every one-shot has ended and restarted once
    move();
    e.Frame(1.0 / 60);
  }

  std::uint64_t allocs = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench::AllocationCount();
    move();
    move();
    e.Frame(1.0 / 60);
    allocs += bench::AllocationCount() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["budget_ratio"] =
      benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  engine::Audio::Shutdown();
}
BENCHMARK(BM_SoundAndSteeringFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
