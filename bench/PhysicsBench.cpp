// One physics step of a level with many trigger zones and one walking controller. The cost should
// grow with the number of zones no faster than linearly: the broadphase finds the few zones near
// the controller, the rest cost only their upkeep.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"

namespace bd {
namespace {

void BM_PhysicsStepWithTriggerZones(benchmark::State& state) {
    const int zones = static_cast<int>(state.range(0));
    World world;
    SceneObject& ground = world.CreateObject("Ground");
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {400, 1, 400};
    // Zones on a grid 5 units apart, the first row along the controller's path.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(zones))));
    for (int i = 0; i < zones; ++i) {
        SceneObject& z = world.CreateObject("Zone");
        z.SetPosition({static_cast<float>(i % side) * 5.0f, 1, static_cast<float>(i / side) * 5.0f});
        auto& box = z.AddComponent<BoxCollider>();
        box.size = {2, 2, 2};
        box.isTrigger = true;
    }
    SceneObject& mother = world.CreateObject("Mother");
    auto& cc = mother.AddComponent<CharacterController>();
    cc.center = {0, 1, 0};
    world.Tick(world.FixedDeltaTime());

    // Back and forth over the first few zones, entering and leaving them.
    float direction = 1;
    for (auto _ : state) {
        float x = mother.Position().x;
        if (x > 20) direction = -1;
        if (x < 0) direction = 1;
        cc.Move({direction * 0.15f, -0.01f, 0});
        world.Tick(world.FixedDeltaTime());
    }
    state.counters["zones"] = zones;
}
BENCHMARK(BM_PhysicsStepWithTriggerZones)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bd
