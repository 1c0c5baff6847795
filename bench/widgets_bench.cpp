// The interface on the software renderer at 1280 x 720: a stack of eight panels with about 200
// widgets (layout alone, and the full UI frame with and without two labels changing text every
// frame), a menu-like stack of about 60 widgets with its time and point labels changing every
// frame, and the loading screen from its template. Frame benchmarks report allocations per steady
// frame, and the UI frame's share of the 16.7 ms budget of 60 frames per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/support/AllocCounter.h"
#include "engine/asset/DefaultAssets.h"
#include "engine/asset/Template.h"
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
#include "ui/UILoad.h"

namespace {

// The engine is the first member, so it exists before the constructor creates objects and is
// destroyed last, after the batch, the target and the device.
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
    // Eight panels of 25 widgets make 200. The panels share one position, so they cover one
    // another and are told apart by depth.
    for (int p = 0; p < 8; ++p) {
      engine::GameObject* panel = engine::GameObject::Create("Panel" + std::to_string(p), &r->GetTransform());
      panel->AddComponent<engine::UIPanel>()->SetDepth(p);
      for (int i = 0; i < 25; ++i, ++widgets) {
        engine::GameObject* o = engine::GameObject::Create("W" + std::to_string(i), &panel->GetTransform());
        // A grid of five columns and five rows: i = 7 is column 2, row 1, at x = 0, y = -120. The
        // whole grid spans -400 to 400 by -240 to 240.
        o->GetTransform().SetLocalPosition({static_cast<float>(i % 5) * 200 - 400, static_cast<float>(i / 5) * 120 - 240, 0});
        // The column decides the kind: 0 is a label, 1 a sliced sprite with a button, 2 a filled
        // ring, 3 and 4 simple sprites. That makes 40 labels among the 200 widgets.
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
    // The paths depend on the names given above, and on 0 and 5 being multiples of five, which
    // makes W0 and W5 labels. Changing the grid can break both lookups.
    time = root->GetTransform().Find("Panel7/W0")->GetGameObject().GetComponent<engine::UILabel>();
    point = root->GetTransform().Find("Panel7/W5")->GetGameObject().GetComponent<engine::UILabel>();
    target.renderer = device->Renderer();
    target.lifetime = device->Lifetime();
    // Scale and output height are read once, which is enough because the offscreen device keeps
    // its 1280 x 720 size here.
    target.scale = root->Scale();
    target.outputHeight = 720;
  }
};

// Reused from frame to frame: clear() keeps the buffer in practice, so formatting adds no
// allocations of its own once the buffer has grown.
std::string g_text;

// Writes frame / 60 into the time label and frame * 37 into the point label: frame 125 gives 2 and
// 4625. The cast comes before the multiplication, so the product is computed in 64 bits.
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
  // Extra rounds let buffers reach their size before allocations are counted.
  for (int i = 0; i < 5; ++i) m.root->Layout();
  std::uint64_t before = bench::AllocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    // No widget changes between iterations, so this is the cost of laying out an unchanged tree,
    // without drawing.
    m.root->Layout();
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
  state.counters["widgets"] = static_cast<double>(m.root->DrawOrder().size());
}
BENCHMARK(BM_UILayout)->Unit(benchmark::kMicrosecond);

// Lays out and draws `root` once per iteration after `prepare`; reports ms per frame, the share
// of the 60 fps budget and allocations per frame.
template <typename Prepare>
void RunFrames(benchmark::State& state, engine::UIRoot& root, engine::UIBatch& batch, engine::UIDrawTarget& target,
               Prepare prepare) {
  // Warm-up: the glyphs of every text the loop shows are in the atlas afterwards.
  for (int i = 0; i < 200; ++i) {
    // The order matters: prepare changes the widgets first, so that Layout and Draw work on this
    // frame's values.
    prepare(i);
    root.Layout();
    root.Draw(batch, target);
  }
  std::uint64_t before = bench::AllocationCount();
  std::int64_t frames = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // Frame 205 shows the texts of frame 5. Without the wrap the loop would reach texts the
    // warm-up never drew, and their first-use cost would show up as steady-state cost.
    prepare(static_cast<int>(frames % 200));  // the texts of the warm-up
    root.Layout();
    root.Draw(batch, target);
    ++frames;
  }
  // Wall time for prepare, layout and draw together.
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(frames);
  // The right side is evaluated before the counter entry is created, so the entry's own allocation
  // is not counted.
  state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
  state.counters["widgets"] = static_cast<double>(root.DrawOrder().size());
  state.counters["ms"] = ms;
  state.counters["budget_ratio"] = ms / 16.7;
}

void BM_UIFrame(benchmark::State& state) {
  const bool textChanges = state.range(0) != 0;
  MenuStack m;
  RunFrames(state, *m.root, m.batch, m.target, [&](int frame) {
    // The factor 61 moves the time label on by at least one second per call: frames 1, 2 and 3
    // give 61, 122 and 183, shown as 1, 2 and 3. With a smaller step than 60 some frames would
    // repeat their text.
    if (textChanges) SetTexts(m, frame * 61);
  });
}
// Argument 0 keeps the texts fixed and 1 changes them; the difference is the cost of the two
// changing labels.
BENCHMARK(BM_UIFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The main menu with its HUD over the game's scene: a title, point and level counters,
// a level bar, a row of buttons with captions and icons, fish icons; time and points change
// every frame.
struct MenuLike {
  engine::Engine engine;
  std::unique_ptr<engine::RenderDevice> device = engine::RenderDevice::CreateOffscreen(1280, 720);
  engine::UIRoot* root = nullptr;
  engine::UILabel* time = nullptr;
  engine::UILabel* point = nullptr;
  engine::UIBatch batch;
  engine::UIDrawTarget target;
  engine::GameObject* panel = nullptr;

  // Without a parent the object goes under panel, so panel must be set before the first call.
  engine::GameObject* Add(const std::string& name, float x, float y, engine::Transform* parent = nullptr) {
    engine::GameObject* o = engine::GameObject::Create(name, parent ? parent : &panel->GetTransform());
    o->GetTransform().SetLocalPosition({x, y, 0});
    return o;
  }
  engine::UISprite* Sprite(const std::string& name, const char* sprite, float x, float y, engine::Vector2 size,
                           engine::Transform* parent = nullptr) {
    auto* s = Add(name, x, y, parent)->AddComponent<engine::UISprite>();
    s->SetSpriteName(sprite);
    s->SetSize(size);
    return s;
  }
  engine::UILabel* Label(const std::string& name, const char* text, float x, float y, int fontSize,
                         engine::Transform* parent = nullptr) {
    auto* l = Add(name, x, y, parent)->AddComponent<engine::UILabel>();
    l->SetText(text);
    l->SetFontSize(fontSize);
    // The box is 1.6 times the font size high, so size 72 gets 115.2 units.
    l->SetSize({260, static_cast<float>(fontSize) * 1.6f});
    // Above the depth of 1 given to the button icons and the bar's fill.
    l->SetDepth(5);
    return l;
  }

  MenuLike() {
    engine::Log::SetConsole(false);
    root = engine::GameObject::Create("UI Root")->AddComponent<engine::UIRoot>();
    panel = engine::GameObject::Create("_Menu", &root->GetTransform());
    panel->AddComponent<engine::UIPanel>()->SetDepth(1);
    Sprite("TopBar", "panel", 0, 320, {1240, 80})->SetType(engine::UISpriteType::Sliced);
    Label("Title", "Reef Dash", 0, 180, 72)->SetEffect(engine::UILabelEffect::Outline);
    Sprite("PointIcon", "point", -560, 320, {48, 48});
    point = Label("Point", "0", -420, 320, 32);
    Sprite("LevelIcon", "level", 200, 320, {48, 48});
    Label("Level", "LV.7", 290, 320, 28);
    auto* bar = Sprite("LevelBar", "bar", 470, 320, {260, 24});
    bar->SetType(engine::UISpriteType::Sliced);
    // A child of the bar, so 0, 0 is the bar's own position; 248 x 14 inside 260 x 24 leaves a
    // margin of 6 at the sides and 5 above and below.
    auto* fill = Sprite("Fill", "white", 0, 0, {248, 14}, &bar->GetTransform());
    fill->SetType(engine::UISpriteType::Filled);
    fill->SetFillDirection(engine::UIFillDirection::Horizontal);
    fill->SetFillAmount(0.4f);
    fill->SetDepth(1);
    time = Label("Time", "0", 0, 250, 56);
    time->SetEffect(engine::UILabelEffect::Shadow);
    const char* captions[] = {"Play", "Store", "Ranking", "Options", "Share", "Rate", "More", "Help"};
    for (int i = 0; i < 8; ++i) {
      // Centres run from -525 to 525 in steps of 150; with a width of 140 the gap between buttons
      // is 10.
      float x = -525.0f + static_cast<float>(i) * 150.0f;
      auto* button = Sprite("Button" + std::to_string(i), "button", x, -270, {140, 110});
      button->SetType(engine::UISpriteType::Sliced);
      button->GetGameObject().AddComponent<engine::UIButton>();
      Sprite("Icon", i % 2 ? "ring" : "circle", 0, 12, {48, 48}, &button->GetTransform())->SetDepth(1);
      Label("Caption", captions[i], 0, -30, 22, &button->GetTransform());
    }
    for (int i = 0; i < 20; ++i) {
      char name[16];
      // Gives fish_01 to fish_20, used both as object name and as sprite name.
      std::snprintf(name, sizeof name, "fish_%02d", i + 1);
      Sprite(name, name, -570.0f + static_cast<float>(i) * 60.0f, -120, {56, 56});
    }
    for (int i = 0; i < 6; ++i) Sprite("Bubble" + std::to_string(i), "bubble", -300.0f + 120.0f * i, 40, {24, 24});
    target.renderer = device->Renderer();
    target.lifetime = device->Lifetime();
    target.scale = root->Scale();
    target.outputHeight = 720;
  }
};

void BM_MenuLikeFrame(benchmark::State& state) {
  MenuLike m;
  std::string text;
  RunFrames(state, *m.root, m.batch, m.target, [&](int frame) {
    text.clear();
    // The frame number is not scaled here, so over the 200 frames the time label runs from 0 to 3
    // while the point label gets a new value on each.
    engine::AppendFormatted(text, "{0}", {frame / 60});
    m.time->SetText(text);
    text.clear();
    engine::AppendFormatted(text, "{0:n0}", {static_cast<std::int64_t>(frame) * 37});
    m.point->SetText(text);
  });
}
BENCHMARK(BM_MenuLikeFrame)->Unit(benchmark::kMillisecond);

// The loading screen from its template, the bar moving every frame.
void BM_LoadingScreenFrame(benchmark::State& state) {
  engine::Engine e;
  engine::Log::SetConsole(false);
  auto device = engine::RenderDevice::CreateOffscreen(1280, 720);
  auto* root = engine::GameObject::Create("UI Root")->AddComponent<engine::UIRoot>();
  engine::GameObject* load = engine::Instantiate(engine::Assets().Load<engine::Template>("UI/_Load"), &root->GetTransform());
  // Ends the benchmark with an error before the bar is looked up on a null object.
  if (!load) {
    state.SkipWithError("no UI/_Load template");
    return;
  }
  load->SetActive(true);
  auto* bar = load->GetComponent<reef::UILoad>()->Bar();
  engine::UIBatch batch;
  engine::UIDrawTarget target{device->Renderer(), device->Lifetime(), root->Scale(), 720};
  // The bar climbs from 0 to 0.99 in steps of 0.01 and starts again every 100 frames, so the 200
  // warm-up frames pass through each value twice.
  RunFrames(state, *root, batch, target, [&](int frame) { bar->SetValue(static_cast<float>(frame % 100) / 100.0f); });
}
BENCHMARK(BM_LoadingScreenFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
