/*
 * Turns the active meshes under the town object into flat footprints, and converts world positions
 * into map positions. Shapes walks the tree once and keeps the sorted result in world coordinates,
 * so moving the player needs no new gathering. ToMap and Heading read the player on each call
 * instead. Icons go through ToMap and then ClampToMap, which holds them inside the square.
 */
#include "platform/minimap/Minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Registry.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"

namespace bd {

namespace {

Vec2 Flat(Vec3 v) { return {v.x, v.z}; }

// The footprint of one mesh, from the mesh kinds' sizes: box and plane 1 x 1, round ones 1 across.
MapShape FootprintOf(const SceneObject& o, const MeshRenderer& r, float* bottom) {
    MapShape s;
    s.color = r.DrawColor();
    MeshKind kind = r.Kind();
    float halfHeight = kind == MeshKind::Plane ? 0 : (kind == MeshKind::Cylinder || kind == MeshKind::Capsule) ? 1 : 0.5f;
    // Both ends of the local Y axis are transformed and then compared, so an object turned upside
    // down still gets its top above its bottom.
    Vec3 up = o.TransformPoint({0, halfHeight, 0}), down = o.TransformPoint({0, -halfHeight, 0});
    s.top = std::max(up.y, down.y);
    *bottom = std::min(up.y, down.y);
    if (kind == MeshKind::Box || kind == MeshKind::Plane) {
        s.corners = {Flat(o.TransformPoint({-0.5f, 0, -0.5f})), Flat(o.TransformPoint({0.5f, 0, -0.5f})),
                     Flat(o.TransformPoint({0.5f, 0, 0.5f})), Flat(o.TransformPoint({-0.5f, 0, 0.5f}))};
        return s;
    }
    s.round = true;
    s.centre = Flat(o.Position());
    Vec3 scale = o.LossyScale();
    // A stretched round mesh becomes a circle of its wider side: scale x 4 and z 2 give radius 2.
    s.radius = std::max(std::fabs(scale.x), std::fabs(scale.z)) / 2;
    return s;
}

}  // namespace

const std::vector<MapShape>& Minimap::Shapes() {
    // While no town is set, gathered_ stays false, so a later call can still gather.
    if (gathered_ || !town) return shapes_;
    gathered_ = true;
    std::vector<const SceneObject*> open{town.Get()};
    while (!open.empty()) {
        const SceneObject* o = open.back();
        open.pop_back();
        // Skipping here leaves out the children too, as they are never pushed.
        if (!o->ActiveInHierarchy()) continue;
        if (const MeshRenderer* r = o->GetComponent<MeshRenderer>(); r && r->Enabled()) {
            float bottom = 0;
            MapShape s = FootprintOf(*o, *r, &bottom);
            // With the ceiling at 2.6, a wall from 0 to 3 stays and a roof starting at 3 goes.
            if (bottom <= ceiling && s.color.a > 0.05f) shapes_.push_back(s);
        }
        open.insert(open.end(), o->Children().begin(), o->Children().end());
    }
    std::stable_sort(shapes_.begin(), shapes_.end(), [](const MapShape& a, const MapShape& b) { return a.top < b.top; });
    return shapes_;
}

Vec2 Minimap::ToMap(Vec3 world) const {
    Vec3 centre = player ? player->Position() : Vec3{};
    float r = std::max(range, 1.0f);
    return {(world.x - centre.x) / r, (world.z - centre.z) / r};
}

Vec2 Minimap::IconOffset(Vec3 world, float radius, bool* atEdge) const {
    // With size 230, a radius of 10 gives an inset of 13 / 115, about 0.11.
    return ClampToMap(ToMap(world), radius * 1.3f / std::max(size / 2, 1.0f), atEdge);
}

Rect Minimap::MapRect(Vec2 canvasSize) const {
    return {canvasSize.x - margin - size, canvasSize.y - margin - size, size, size};
}

float Minimap::Heading() const {
    if (!player) return 0;
    Vec3 f = player->Rotation() * Vec3::Forward();
    float deg = std::atan2(f.x, f.z) * mathf::Rad2Deg;
    // atan2 gives -180 to 180, so west comes out as -90 and becomes 270.
    return deg < 0 ? deg + 360 : deg;
}

Vec2 ClampToMap(Vec2 offset, float inset, bool* atEdge) {
    float limit = std::max(0.0f, 1 - inset);
    float m = std::max(std::fabs(offset.x), std::fabs(offset.y));
    bool outside = m > limit;
    if (atEdge) *atEdge = outside;
    if (!outside) return offset;
    // Scaling both axes alike keeps the direction: (2, 1) with inset 0.1 becomes (0.9, 0.45). m
    // exceeds a limit of at least 0 here, so it is never zero.
    return {offset.x / m * limit, offset.y / m * limit};
}

REGISTER_COMPONENT(Minimap, BD_FIELDS(town, range, size, margin, iconRadius, ceiling, background, markerColor, player, car, target),
                   BD_METHODS());

}  // namespace bd
