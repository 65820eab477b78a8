// Navigation: baking a town-sized level, and the path queries agents make on it.
#include <benchmark/benchmark.h>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSystem.h"

namespace {

using namespace bd;

// 200 m x 200 m of ground with 40 buildings on a loose grid, sizes varied but fixed from run to run.
std::vector<NavBox> Town() {
    std::vector<NavBox> boxes = {{{0, -0.5f, 0}, {100, 0.5f, 100}, Quat::Identity(), true}};
    uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 8; ++col) {
            const Vec3 c{-84 + col * 24 + next(-3, 3), 0, -72 + row * 36 + next(-4, 4)};
            const Vec3 half{next(4, 8), next(3, 12), next(5, 10)};
            boxes.push_back({{c.x, half.y, c.z}, half, Quat::Euler(0, next(-20, 20), 0), false});
        }
    return boxes;
}

void BM_NavBakeTown(benchmark::State& state) {
    const std::vector<NavBox> town = Town();
    int polys = 0;
    for (auto _ : state) {
        NavBakeResult r = BakeNavMeshUncached(town);
        if (!r.mesh) state.SkipWithError(r.error.c_str());
        else polys = r.mesh->PolygonCount();
        benchmark::DoNotOptimize(r.mesh);
    }
    state.counters["polygons"] = polys;
}
BENCHMARK(BM_NavBakeTown)->Unit(benchmark::kMillisecond);

void BM_NavPathAcrossTown(benchmark::State& state) {
    NavBakeResult r = BakeNavMeshUncached(Town());
    if (!r.mesh) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    size_t corners = 0;
    for (auto _ : state) {
        NavPath p = r.mesh->FindPath({-97, 0, -97}, {97, 0, 97});
        corners = p.corners.size();
        benchmark::DoNotOptimize(p);
    }
    state.counters["corners"] = static_cast<double>(corners);
}
BENCHMARK(BM_NavPathAcrossTown)->Unit(benchmark::kMicrosecond);

// One frame of an agent chasing a moving target across the town (100 m or more away): a fresh plan
// every frame, then the walk.
void BM_NavAgentFollowFrame(benchmark::State& state) {
    World w;
    if (!NavSystem::Of(w).SetGeometry(Town())) {
        state.SkipWithError("bake failed");
        return;
    }
    SceneObject& o = w.CreateObject("Walker");
    o.SetPosition({-97, 0, -97});
    NavMeshAgent& agent = o.AddComponent<NavMeshAgent>();
    Vec3 target{97, 0, 97};
    for (auto _ : state) {
        target.x = target.x > 96 ? 90 : target.x + 0.01f;
        agent.SetDestination(target);
        w.Tick(1.0f / 60.0f);
        if (agent.remainingDistance < 100) agent.Warp({-97, 0, -97});   // keep the chase long
    }
}
BENCHMARK(BM_NavAgentFollowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
