// Costs of the interface's per-frame work, each beside a bare baseline in the same
// run: laying out and hit testing a canvas of 1000 widgets against placing 1000
// rects with the bare layout maths.
#include <benchmark/benchmark.h>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Canvas.h"
#include "platform/runtime/ui/Image.h"
#include "platform/runtime/ui/RectTransform.h"
#include "platform/runtime/ui/UiSystem.h"

namespace {

constexpr int kPanels = 10, kPerPanel = 100, kWidgets = kPanels * kPerPanel;

void BM_BaselinePlaceRects(benchmark::State& state) {
    const rt::ui::Rect screen{{0, 0}, {1920, 1080}};
    for (auto _ : state)
        for (int i = 0; i < kWidgets; ++i)
            benchmark::DoNotOptimize(rt::ui::PlaceRect(screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                                       {float(i % 40) * 40 - 800, float(i / 40) * 40 - 500}, {36, 36}));
    state.SetItemsProcessed(state.iterations() * kWidgets);
}
BENCHMARK(BM_BaselinePlaceRects);

struct Menu {
    rt::Engine engine;
    rt::UiSystem* ui;
    Menu() {
        rt::log::SetConsole(false);
        ui = engine.AddSystem(std::make_unique<rt::UiSystem>(engine));
        auto* canvas = engine.CreateObject("Canvas")->AddComponent<rt::Canvas>();
        for (int p = 0; p < kPanels; ++p) {
            rt::GameObject* panel = engine.CreateObject("Panel");
            panel->transform().SetParent(&canvas->transform(), false);
            panel->AddComponent<rt::RectTransform>()->Stretch();
            for (int i = 0; i < kPerPanel; ++i) {
                rt::GameObject* b = engine.CreateObject("Button");
                b->transform().SetParent(&panel->transform(), false);
                auto* r = b->AddComponent<rt::RectTransform>();
                r->anchoredPosition = {float(i % 10) * 90 - 450 + p, float(i / 10) * 90 - 450};
                r->sizeDelta = {80, 80};
                b->AddComponent<rt::Image>();
                b->AddComponent<rt::Button>();
            }
        }
    }
};

// Items are widgets, so the time per item compares with the baseline's rect.
void BM_LayoutCanvas(benchmark::State& state) {
    Menu menu;
    for (auto _ : state) benchmark::DoNotOptimize(menu.ui->Layout());
    state.SetItemsProcessed(state.iterations() * kWidgets);
}
BENCHMARK(BM_LayoutCanvas);

// A press: layout, then the hit test from the top down.
void BM_RaycastCanvas(benchmark::State& state) {
    Menu menu;
    for (auto _ : state) benchmark::DoNotOptimize(menu.ui->ControlAt({960, 540}));
    state.SetItemsProcessed(state.iterations() * kWidgets);
}
BENCHMARK(BM_RaycastCanvas);

}  // namespace

BENCHMARK_MAIN();
