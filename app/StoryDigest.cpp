#include "app/StoryDigest.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

namespace {

std::string Millimetres(const SceneObject* o) {
    if (!o) return "none";
    Vec3 p = o->Position();
    // Whole millimetres first, so -0.0004 and 0.0004 print alike.
    auto mm = [](float v) { return static_cast<long long>(std::llround(static_cast<double>(v) * 1000)); };
    char b[96];
    std::snprintf(b, sizeof b, "(%.3f, %.3f, %.3f)", mm(p.x) / 1000.0, mm(p.y) / 1000.0, mm(p.z) / 1000.0);
    return b;
}

}  // namespace

std::string StoryDigest(World& world, int level, bool completed, double levelSeconds) {
    char head[128];
    std::snprintf(head, sizeof head, "digest level %d: %s, %.3f s, frame %lld, ", level, completed ? "completed" : "not completed",
                  levelSeconds, static_cast<long long>(world.Frame()));
    std::string line = head;
    // By name: the car carries the player's tag while she drives, and either may be switched off.
    line += "mother " + Millimetres(world.FindPath("Mother")) + ", car " + Millimetres(world.FindPath("FamilyCar")) + ", settings";
    for (auto& [key, value] : world.Settings().All()) line += " " + key + "=" + std::to_string(value);
    return line;
}

}  // namespace bd
