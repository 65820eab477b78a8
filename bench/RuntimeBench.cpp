// What the runtime costs a script: one every-frame hook call through World::Tick next to a bare
// virtual call on the same components, one routine resume next to that hook call, and a settings
// write that changes a value next to one that does not.
//
// Read the "per_call" counters side by side; BM_Ratio_* measure both sides in the same iterations
// and report the quotient directly (targets: hook/virtual <= 3, resume/hook <= 5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// A script with trivial every-frame work.
class Tally : public Script {
public:
    int count = 0;
    void OnFrame() override { ++count; }
};

// A script with nothing but its routine.
class Idle : public Script {
public:
    Routine Forever() {
        for (;;) co_await NextFrame();
    }
};

// n objects with one Tally each, past their first frame.
struct TallyScene {
    World world;
    std::vector<Component*> components;
    explicit TallyScene(int n) {
        components.reserve(n);
        for (int i = 0; i < n; ++i)
            components.push_back(&world.CreateObject(std::to_string(i)).AddComponent<Tally>());
        world.Tick(kDt);
    }
    // The same hook, called directly through the base class.
    void CallDirectly() {
        for (Component* c : components) c->OnFrame();
        benchmark::ClobberMemory();
    }
};

// n objects with one routine each, suspended on NextFrame.
struct RoutineScene {
    World world;
    explicit RoutineScene(int n) {
        for (int i = 0; i < n; ++i) {
            auto& idle = world.CreateObject(std::to_string(i)).AddComponent<Idle>();
            idle.StartRoutine(idle.Forever());
        }
        world.Tick(kDt);
    }
};

// Seconds per item, shown as e.g. "2.1n" (ns).
benchmark::Counter PerItem(double items) {
    return benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_HookCall_ThroughRuntimeTick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TallyScene scene(n);
    for (auto _ : state) scene.world.Tick(kDt);
    state.counters["per_call"] = PerItem(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HookCall_ThroughRuntimeTick)->Arg(10000);

void BM_HookCall_BareVirtual(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TallyScene scene(n);
    for (auto _ : state) scene.CallDirectly();
    state.counters["per_call"] = PerItem(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HookCall_BareVirtual)->Arg(10000);

void BM_RoutineResume_ThroughRuntimeTick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RoutineScene scene(n);
    for (auto _ : state) scene.world.Tick(kDt);
    state.counters["per_resume"] = PerItem(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RoutineResume_ThroughRuntimeTick)->Arg(10000);

// Both sides of a comparison in the same iterations, so that the quotient is read off directly.
template <class A, class B>
void MeasurePair(benchmark::State& state, A&& a, B&& b, const char* nameA, const char* nameB, int n) {
    using Clock = std::chrono::steady_clock;
    Clock::duration ta{}, tb{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        a();
        auto t1 = Clock::now();
        b();
        auto t2 = Clock::now();
        ta += t1 - t0;
        tb += t2 - t1;
    }
    const double calls = static_cast<double>(state.iterations()) * n;
    const double nsA = std::chrono::duration<double, std::nano>(ta).count() / calls;
    const double nsB = std::chrono::duration<double, std::nano>(tb).count() / calls;
    state.counters[std::string(nameA) + "_ns"] = nsA;
    state.counters[std::string(nameB) + "_ns"] = nsB;
    state.counters["ratio"] = nsB > 0 ? nsA / nsB : 0;
}

void BM_Ratio_HookCallOverBareVirtual(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TallyScene runtime(n);
    TallyScene bare(n);
    MeasurePair(state, [&] { runtime.world.Tick(kDt); }, [&] { bare.CallDirectly(); }, "hook", "virtual", n);
}
BENCHMARK(BM_Ratio_HookCallOverBareVirtual)->Arg(10000);

void BM_Ratio_RoutineResumeOverHookCall(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RoutineScene routines(n);
    TallyScene hooks(n);
    MeasurePair(state, [&] { routines.world.Tick(kDt); }, [&] { hooks.world.Tick(kDt); }, "resume", "hook", n);
}
BENCHMARK(BM_Ratio_RoutineResumeOverHookCall)->Arg(10000);

// ---------------------------------------------------------------- settings writes

// A store on a fresh file in a temporary folder, removed afterwards.
struct TempStore {
    std::filesystem::path dir;
    std::unique_ptr<SettingsStore> store;
    TempStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-settings-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        store = std::make_unique<SettingsStore>((dir / "settings.db").string(), [](const std::string&) {});
        store->SetInt("Coins", 0);
        store->EndFrame();
    }
    ~TempStore() {
        store.reset();
        std::filesystem::remove_all(dir);
    }
};

// One frame's write of a key whose value changes: one transaction on disk.
void BM_SettingsWrite_ValueChanges(benchmark::State& state) {
    TempStore t;
    int value = 0;
    const int before = t.store->DiskWrites();
    for (auto _ : state) {
        t.store->SetInt("Coins", ++value);
        t.store->EndFrame();
    }
    state.counters["disk_writes_per_frame"] =
        static_cast<double>(t.store->DiskWrites() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SettingsWrite_ValueChanges);

// The same frame's write with the value the key already holds (screens do this every frame).
void BM_SettingsWrite_SameValue(benchmark::State& state) {
    TempStore t;
    const int before = t.store->DiskWrites();
    for (auto _ : state) {
        t.store->SetInt("Coins", 0);
        t.store->EndFrame();
    }
    state.counters["disk_writes_per_frame"] =
        static_cast<double>(t.store->DiskWrites() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SettingsWrite_SameValue);

}  // namespace
}  // namespace bd

BENCHMARK_MAIN();
