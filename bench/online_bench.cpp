// The ranking client's cost on the main thread: starting one exchange, one frame's poll of an
// exchange in flight, and the longest frame while 100 exchanges run against a server that
// misbehaves in every way (error status, reset, silence, 5 MB reply, not JSON, one byte a second).
// Goal: no frame stalls longer than 1 ms because of the network.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "online/ClientNetManager.h"
#include "online/WebAsync.h"
#include "tests/online/TestServers.h"

namespace {

using Mode = onlinetest::MisbehavingServer::Mode;
using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// CreateRequest + body + BeginGetResponse, as RequestStream does them.
void BM_StartExchange(benchmark::State& state) {
  engine::Log::SetConsole(false);
  onlinetest::MisbehavingServer server(Mode::Json);
  engine::HttpClient client;
  std::atomic<std::int64_t> done{0};
  std::int64_t started = 0;
  const std::string url = server.Url();
  for (auto _ : state) {
    auto request = client.CreateRequest(url);
    request->SetMethod("POST");
    request->SetContentType("application/json; charset=utf-8");
    request->SetBody(R"({"CMD":"101","userId":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"})");
    client.BeginGetResponse(request, [&done](engine::HttpAsyncResult&) { done.fetch_add(1); });
    ++started;
  }
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (done.load() < started && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  state.counters["completed"] = static_cast<double>(done.load());
}
BENCHMARK(BM_StartExchange)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// One frame of a scene whose only work is polling `n` exchanges that never answer.
class Poller : public engine::Behaviour {
  ENGINE_COMPONENT(Poller)
};

void BM_FramePollingExchanges(benchmark::State& state) {
  engine::Log::SetConsole(false);
  onlinetest::MisbehavingServer server(Mode::Silent);
  engine::HttpClient client;
  engine::Engine e;
  auto* poller = e.GetScene().CreateObject("Poller")->AddComponent<Poller>();
  const auto n = state.range(0);
  for (std::int64_t i = 0; i < n; ++i) {
    auto web = std::make_shared<reef::WebAsync>(client);
    auto request = client.CreateRequest(server.Url());
    request->SetMethod("POST");
    request->SetBody("{}");
    poller->StartTask(reef::WebAsync::GetResponse(web, request));
  }
  for (auto _ : state) e.Frame(1.0 / 60);
  state.counters["exchanges"] = static_cast<double>(n);
  e.GetScene().Clear();
  client.Shutdown();
}
BENCHMARK(BM_FramePollingExchanges)->Arg(0)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// 100 ranking requests through the ranking client, spread over servers that misbehave, ten
// started per frame; every frame is timed until all have ended.
void BM_LongestFrameWith100Exchanges(benchmark::State& state) {
  const Mode modes[] = {Mode::Json,  Mode::Status500, Mode::Reset,   Mode::Silent,
                        Mode::Huge,  Mode::NotJson,   Mode::Trickle, Mode::ResultZero};
  std::vector<std::unique_ptr<onlinetest::MisbehavingServer>> servers;
  for (Mode m : modes) servers.push_back(std::make_unique<onlinetest::MisbehavingServer>(m));
  engine::Log::SetConsole(false);
  engine::Settings& settings = engine::Settings::Get();
  settings.Set("editor", true);  // the fixed test identity: no sign-in needed
  settings.Set("ranking.timeoutSeconds", 1.0);
  double longest = 0, total = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    engine::Engine e;
    auto* net = e.GetScene().CreateObject("Online")->AddComponent<reef::ClientNetManager>();
    int ended = 0, started = 0;
    net->ExchangeEnded.Subscribe([&] { ++ended; });
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while ((started < 100 || ended < started) && Clock::now() < deadline) {
      const auto t0 = Clock::now();
      for (int k = 0; k < 10 && started < 100; ++k, ++started) {
        settings.Set("ranking.serverUrl", servers[static_cast<size_t>(started) % servers.size()]->Url());
        net->Rank({});
      }
      e.Frame(1.0 / 60);
      const double us = Micros(Clock::now() - t0);
      longest = std::max(longest, us);
      total += us;
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    state.counters["ended"] = ended;
    e.Quit();
    e.GetScene().Clear();
  }
  state.counters["longest_frame_us"] = longest;
  state.counters["mean_frame_us"] = frames ? total / static_cast<double>(frames) : 0;
  state.counters["frames"] = static_cast<double>(frames);
  settings.Set("editor", false);
}
BENCHMARK(BM_LongestFrameWith100Exchanges)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
