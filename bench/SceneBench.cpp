// Scenes as the game loads and runs them: the gameplay scene's first load in a process (its
// navigation mesh from the baked file, and for comparison baked at load) and a second load; and a
// micro-scene (bench/scenes/Zones.json: 200 spinning scripted objects, trigger zones
// along a line, a character walking through them) at 100, 1,000 and 10,000 zones, its first frame
// apart from the frames after it. Each row carries its figure and the target it is held to.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/engine/SceneLoader.h"
#include "platform/engine/World.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSystem.h"

namespace bd {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;
const std::string kContent = std::string(BUSYDAY_SOURCE_DIR) + "/content";
const std::string kBenchScenes = std::string(BUSYDAY_SOURCE_DIR) + "/bench/scenes";
constexpr int kGameplay = 4;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// ---- the gameplay scene

// A first load: nothing of the scene is in the process's navigation cache. With `baked`, the mesh
// comes from content/navmesh; without, it is baked at load (as with a stale file).
void GameplayFirstLoad(benchmark::State& state, bool baked) {
    auto content = JsonContent::Open(kContent);
    for (auto _ : state) {
        ClearNavMeshCache();
        SetNavBakeFolder(baked ? kContent + "/navmesh" : "");
        World world;
        world.SetSceneSource(content);
        auto start = Clock::now();
        world.LoadSceneNow(kGameplay);
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (world.SceneIndex() != kGameplay) state.SkipWithError("the gameplay scene did not load");
    }
    SetNavBakeFolder({});
    state.counters["target_ms"] = baked ? 30 : 0;
}
void BM_GameplayLoad_First_FromBakedFile(benchmark::State& state) { GameplayFirstLoad(state, true); }
void BM_GameplayLoad_First_BakedAtLoad(benchmark::State& state) { GameplayFirstLoad(state, false); }
BENCHMARK(BM_GameplayLoad_First_FromBakedFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_GameplayLoad_First_BakedAtLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The same scene loaded again in the same world (a level restart).
void BM_GameplayLoad_Second(benchmark::State& state) {
    auto content = JsonContent::Open(kContent);
    SetNavBakeFolder(kContent + "/navmesh");
    World world;
    world.SetSceneSource(content);
    world.LoadSceneNow(kGameplay);
    for (auto _ : state) {
        auto start = Clock::now();
        world.LoadSceneNow(kGameplay);
        state.SetIterationTime(Seconds(start, Clock::now()));
    }
    SetNavBakeFolder({});
    state.counters["target_ms"] = 5;   // keep
}
BENCHMARK(BM_GameplayLoad_Second)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Reading and checking the gameplay scene's file, as the first load in a process does before it
// builds anything (a later load of the unchanged file skips it).
void BM_GameplayScene_ReadAndCheck(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        auto content = JsonContent::Open(kContent);
        auto start = Clock::now();
        auto problems = content->Problems(world, kGameplay);
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (!problems.empty()) state.SkipWithError(problems.front().c_str());
    }
}
BENCHMARK(BM_GameplayScene_ReadAndCheck)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// ---- the micro-scene

// The scene file with `zones` trigger zones: the file's own hundred, and copies of its first further
// along the same line (a long corridor of zones, the worst order for a tree built one by one).
struct ZoneScene {
    std::shared_ptr<JsonContent> content = JsonContent::Open(kBenchScenes);
    World world;
    double firstFrame = 0;   // seconds
    int frame = 0;

    explicit ZoneScene(int zones) {
        world.SetSceneSource(content);
        world.LoadSceneNow(0);
        SceneObject* line = world.FindPath("Zones");
        SceneObject* first = world.FindPath("Zones/Zone 0");
        {
            World::BuildScope scope(world);
            for (int i = 100; i < zones; ++i) world.Instantiate(*first, line).SetLocalPosition({2.0f * i, 1, 0});
        }
        auto start = Clock::now();
        Frame();
        firstFrame = Seconds(start, Clock::now());
    }
    // The walker goes 40 m along the zones and back, over and over.
    void Frame() {
        world.GetInput().SetAxis("Horizontal", (frame++ / 600) % 2 == 0 ? 1.0f : -1.0f);
        world.Tick(kDt);
    }
};

void BM_ZoneScene(benchmark::State& state) {
    const int zones = static_cast<int>(state.range(0));
    ZoneScene scene(zones);
    for (int i = 0; i < 60; ++i) scene.Frame();   // past the start
    for (auto _ : state) scene.Frame();
    state.counters["first_frame_ms"] = scene.firstFrame * 1e3;
    if (zones == 100) state.counters["target_us"] = 15;
    if (zones == 10000) state.counters["first_frame_target_ms"] = 50;
}
BENCHMARK(BM_ZoneScene)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The 10,000-zone frame over the 1,000-zone frame, measured in the same iterations.
void BM_Ratio_ZoneFrame10000Over1000(benchmark::State& state) {
    ZoneScene small(1000), large(10000);
    for (int i = 0; i < 60; ++i) small.Frame(), large.Frame();
    double a = 0, b = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        small.Frame();
        auto t1 = Clock::now();
        large.Frame();
        auto t2 = Clock::now();
        a += Seconds(t0, t1);
        b += Seconds(t1, t2);
    }
    state.counters["ratio"] = a > 0 ? b / a : 0;
    state.counters["target"] = 12;
}
BENCHMARK(BM_Ratio_ZoneFrame10000Over1000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace bd
