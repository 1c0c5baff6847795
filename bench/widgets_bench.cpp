// A panel stack like the game's menu: eight panels, about 200 widgets (sprites, labels, buttons,
// bars), two labels whose text changes every frame. Reports the preparation (layout) and the full
// UI frame (layout + drawing on the software renderer) and allocations per steady frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/AllocCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderDevice.h"
#include "engine/widgets/NumberFormat.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIProgressBar.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UISprite.h"
#include "engine/widgets/WidgetSystem.h"

namespace {

struct MenuStack {
  engine::Engine engine;
  std::unique_ptr<engine::RenderDevice> device = engine::RenderDevice::CreateOffscreen(1280, 720);
  engine::UIRoot* root = nullptr;
  engine::UILabel* time = nullptr;
  engine::UILabel* point = nullptr;
  engine::UIBatch batch;
  engine::UIDrawTarget target;

  MenuStack() {
    engine::Log::SetConsole(false);
    engine::GameObject* r = engine::GameObject::Create("UI Root");
    root = r->AddComponent<engine::UIRoot>();
    int widgets = 0;
    for (int p = 0; p < 8; ++p) {
      engine::GameObject* panel = engine::GameObject::Create("Panel" + std::to_string(p), &r->GetTransform());
      panel->AddComponent<engine::UIPanel>()->SetDepth(p);
      for (int i = 0; i < 25; ++i, ++widgets) {
        engine::GameObject* o = engine::GameObject::Create("W" + std::to_string(i), &panel->GetTransform());
        o->GetTransform().SetLocalPosition({static_cast<float>(i % 5) * 200 - 400, static_cast<float>(i / 5) * 120 - 240, 0});
        if (i % 5 == 0) {
          auto* l = o->AddComponent<engine::UILabel>();
          l->SetText("LV." + std::to_string(i));
          l->SetSize({180, 40});
        } else {
          auto* s = o->AddComponent<engine::UISprite>();
          s->SetSpriteName(i % 5 == 1 ? "button" : i % 5 == 2 ? "ring" : i % 5 == 3 ? "bar" : "fish_07");
          s->SetType(i % 5 == 1 ? engine::UISpriteType::Sliced
                                : i % 5 == 2 ? engine::UISpriteType::Filled : engine::UISpriteType::Simple);
          s->SetFillAmount(0.6f);
          s->SetSize({160, 80});
          if (i % 5 == 1) o->AddComponent<engine::UIButton>();
        }
      }
    }
    time = root->GetTransform().Find("Panel7/W0")->GetGameObject().GetComponent<engine::UILabel>();
    point = root->GetTransform().Find("Panel7/W5")->GetGameObject().GetComponent<engine::UILabel>();
    target.renderer = device->Renderer();
    target.lifetime = device->Lifetime();
    target.scale = root->Scale();
    target.outputHeight = 720;
  }
};

std::string g_text;

void SetTexts(MenuStack& m, int frame) {
  g_text.clear();
  engine::AppendFormatted(g_text, "{0}", {frame / 60});
  m.time->SetText(g_text);
  g_text.clear();
  engine::AppendFormatted(g_text, "{0:n0}", {static_cast<std::int64_t>(frame) * 37});
  m.point->SetText(g_text);
}

void BM_UILayout(benchmark::State& state) {
  MenuStack m;
  m.root->Layout();
  for (int i = 0; i < 5; ++i) m.root->Layout();
  std::uint64_t before = bench::AllocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    m.root->Layout();
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
  state.counters["widgets"] = static_cast<double>(m.root->DrawOrder().size());
}
BENCHMARK(BM_UILayout)->Unit(benchmark::kMicrosecond);

void BM_UIFrame(benchmark::State& state) {
  const bool textChanges = state.range(0) != 0;
  MenuStack m;
  int frame = 0;
  for (int i = 0; i < 5; ++i) {
    m.root->Layout();
    m.root->Draw(m.batch, m.target);
  }
  std::uint64_t before = bench::AllocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    if (textChanges) SetTexts(m, frame++);
    m.root->Layout();
    m.root->Draw(m.batch, m.target);
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_UIFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
