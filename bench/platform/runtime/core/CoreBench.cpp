// Costs of the core's hot paths, each beside a bare baseline in the same run:
// update dispatch per behaviour against a plain virtual call, resuming a sequence
// against a plain virtual call, and copying a 20-object template against 20 plain
// allocations of objects of the same size.
#include <benchmark/benchmark.h>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"

namespace {

class Ticker : public rt::Behaviour {
    RT_TYPE(Ticker, rt::Behaviour)
public:
    long long ticks = 0;

protected:
    void Update() override { ++ticks; }
};

}  // namespace

RT_REFLECT(Ticker) {}

namespace {

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct Plain : PlainBase {
    long long ticks = 0;
    void Update() override { ++ticks; }
};

constexpr int kBehaviours = 1000;

void BM_BaselineVirtualCall(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> all;
    for (int i = 0; i < kBehaviours; ++i) all.push_back(std::make_unique<Plain>());
    for (auto _ : state)
        for (auto& p : all) p->Update();
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_BaselineVirtualCall);

// A frame with 1000 updating behaviours; items are behaviours, so the time per item
// compares directly with the baseline's virtual call.
void BM_UpdateDispatch(benchmark::State& state) {
    rt::log::SetConsole(false);
    rt::Engine engine;
    for (int i = 0; i < kBehaviours; ++i) engine.CreateObject("t")->AddComponent<Ticker>();
    engine.Frame(0.02);
    for (auto _ : state) engine.Frame(0.02);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_UpdateDispatch);

rt::Routine Forever() {
    for (;;) co_await rt::NextFrame();
}

// 1000 sequences resumed once per frame, on an otherwise empty engine.
void BM_ResumeSequence(benchmark::State& state) {
    rt::log::SetConsole(false);
    rt::Engine engine;
    auto* host = engine.CreateObject("host")->AddComponent<Ticker>();
    for (int i = 0; i < kBehaviours; ++i) host->StartRoutine(Forever());
    for (auto _ : state) engine.Frame(0.02);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_ResumeSequence);

void BM_BaselineAllocate20(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::unique_ptr<char[]>> objects;
        for (int i = 0; i < 20; ++i) objects.emplace_back(new char[sizeof(rt::GameObject) + sizeof(Ticker)]);
        benchmark::DoNotOptimize(objects.data());
    }
}
BENCHMARK(BM_BaselineAllocate20);

void BM_CopyTemplateOf20(benchmark::State& state) {
    rt::log::SetConsole(false);
    rt::RegisterCoreTypes();
    Ticker::StaticType();
    rt::Engine engine;
    rt::Json children = rt::Json::array();
    for (int i = 0; i < 19; ++i)
        children.push_back({{"name", "c" + std::to_string(i)}, {"components", {{{"type", "Ticker"}}}}});
    rt::GameObject& proto = engine.templates().Add(
        "Twenty", {{"name", "root"}, {"components", {{{"type", "Ticker"}}}}, {"children", children}}, "bench");
    for (auto _ : state) {
        rt::GameObject* copy = engine.Instantiate(proto);
        engine.DestroyImmediate(copy);
    }
}
BENCHMARK(BM_CopyTemplateOf20);

}  // namespace

BENCHMARK_MAIN();
