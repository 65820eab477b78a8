/*
 * Free functions that forward casts, regions and gravity to the world's PhysicsWorld, plus a scene
 * walk that gathers static geometry. The walk reads the scene objects directly, so it needs no
 * physics sync. Cast regions open in the constructor and close in the destructor, which keeps them
 * properly nested.
 */
#include "platform/physics/PhysicsQueries.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace bd {

bool Raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit) {
    return PhysicsWorld::Of(world).Raycast(origin, direction, maxDistance, hit);
}

bool Linecast(World& world, Vec3 from, Vec3 to, RaycastHit* hit) {
    Vec3 d = to - from;
    float length = d.Magnitude();
    // Equal end points give no direction, and the division below would be by zero.
    if (length <= 0) return false;
    return PhysicsWorld::Of(world).Raycast(from, d / length, length, hit);
}

CastRegion::CastRegion(World& world, Vec3 min, Vec3 max) : world_(world) { PhysicsWorld::Of(world).BeginRegion(min, max); }
CastRegion::CastRegion(World& world, std::span<const Vec3> points, float margin) : world_(world) {
    // Starts inside out so that the first point sets both corners. With no points and an ordinary
    // margin it stays that way, no segment fits in it, and casts walk the whole scene.
    Vec3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (Vec3 p : points) {
        lo = Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    const Vec3 m(margin, margin, margin);
    PhysicsWorld::Of(world).BeginRegion(lo - m, hi + m);
}
// Closes the innermost open region, whichever that is, so regions must end in the reverse order of
// their start.
CastRegion::~CastRegion() { PhysicsWorld::Of(world_).EndRegion(); }

bool SphereCast(World& world, Vec3 origin, float radius, Vec3 direction, float maxDistance, const SceneObject* ignored,
                RaycastHit* hit) {
    // A radius or maxDistance of zero or less meets nothing.
    return PhysicsWorld::Of(world).SphereCast(origin, radius, direction, maxDistance, ignored, hit);
}

std::vector<ColliderShape> CollectStaticShapes(World& world) {
    std::vector<ColliderShape> out;
    // Depth first, each object before its children, in scene order; without a call or a list per
    // object, as the bot looks at every object of the level once a second of play.
    std::vector<const SceneObject*> open(world.Roots().rbegin(), world.Roots().rend());
    // Both classes are final: a component is one exactly when its type is theirs.
    static_assert(std::is_final_v<RigidBody> && std::is_final_v<CharacterController>);
    const TypeInfo* body = &TypeInfoFor<RigidBody>();
    const TypeInfo* controller = &TypeInfoFor<CharacterController>();
    while (!open.empty()) {
        const SceneObject& o = *open.back();
        open.pop_back();
        // Skipped before its children are pushed, so everything below it is left out too.
        if (!o.ActiveInHierarchy() || o.IsDestroyRequested()) continue;
        // Judged by this object's own components only: a child of a rigid body's object still
        // counts as fixed unless it has a body or controller itself.
        bool fixed = true;
        for (const auto& c : o.Components())
            if (const TypeInfo* t = &c->Type(); t == body || t == controller) {
                fixed = false;
                break;
            }
        if (fixed)
            for (const auto& c : o.Components())
                if (SceneObject::Is<Collider>(*c))
                    if (auto& collider = static_cast<const Collider&>(*c); collider.Enabled() && !collider.isTrigger)
                        out.push_back(collider.WorldShape());
        // Reversed because the stack pops from the back: if A has children C and D and is followed
        // by B, the order is A, C, D, B.
        open.insert(open.end(), o.Children().rbegin(), o.Children().rend());
    }
    return out;
}

Vec3 Gravity(World& world) { return PhysicsWorld::Of(world).Gravity(); }
void SetGravity(World& world, Vec3 gravity) { PhysicsWorld::Of(world).SetGravity(gravity); }

}  // namespace bd
