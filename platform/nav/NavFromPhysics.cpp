// The navigation mesh of a scene is baked from its static colliders: walkable ones are ground,
// the rest are obstacles. Triggers are volumes, not geometry, so they are left out.
#include "platform/nav/NavSystem.h"
#include "platform/physics/PhysicsQueries.h"

namespace bd {
namespace {

std::vector<NavBox> StaticBoxes(World& world) {
    std::vector<NavBox> boxes;
    for (const ColliderShape& s : CollectStaticShapes(world)) {
        if (s.isTrigger) continue;
        if (s.kind == ShapeKind::Box) {
            boxes.push_back(NavBox{s.center, s.halfExtents, s.rotation, s.walkable});
        } else {
            // Round shapes go in as their bounding boxes: close enough for walking around them.
            Bounds b = s.WorldBounds();
            boxes.push_back(NavBox{b.center, b.extents, Quat::Identity(), s.walkable});
        }
    }
    return boxes;
}

[[maybe_unused]] const bool kWired = [] {
    SetNavGeometryProvider(StaticBoxes);
    return true;
}();

}  // namespace
}  // namespace bd
