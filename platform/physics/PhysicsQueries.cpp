#include "platform/physics/PhysicsQueries.h"

#include <functional>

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
    if (length <= 0) return false;
    return PhysicsWorld::Of(world).Raycast(from, d / length, length, hit);
}

bool SphereCast(World& world, Vec3 origin, float radius, Vec3 direction, float maxDistance, const SceneObject* ignored,
                RaycastHit* hit) {
    return PhysicsWorld::Of(world).SphereCast(origin, radius, direction, maxDistance, ignored, hit);
}

std::vector<ColliderShape> CollectStaticShapes(World& world) {
    std::vector<ColliderShape> out;
    std::function<void(const SceneObject&)> visit = [&](const SceneObject& o) {
        if (!o.ActiveInHierarchy() || o.IsDestroyRequested()) return;
        if (!o.GetComponent<RigidBody>() && !o.GetComponent<CharacterController>())
            for (Collider* c : o.GetComponents<Collider>())
                if (c->Enabled() && !c->isTrigger) out.push_back(c->WorldShape());
        for (const SceneObject* k : o.Children()) visit(*k);
    };
    for (const SceneObject* root : world.Roots()) visit(*root);
    return out;
}

Vec3 Gravity(World& world) { return PhysicsWorld::Of(world).Gravity(); }
void SetGravity(World& world, Vec3 gravity) { PhysicsWorld::Of(world).SetGravity(gravity); }

}  // namespace bd
