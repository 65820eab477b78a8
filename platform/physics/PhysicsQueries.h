#pragma once
// Queries on a world's physics scene, usable at any time on the main thread (they see the scene as
// it is at the call, not as of the last physics step). Casts ignore triggers and start outside the
// volumes they report: a ray that begins inside a collider does not hit that collider.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/physics/ColliderShape.h"

namespace bd {

class World;
class Collider;
class SceneObject;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;              // of the surface hit, facing the ray
    float distance = 0;       // from the ray's origin
    Collider* collider = nullptr;
};

// The nearest non-trigger collider along the ray within maxDistance. `hit` may be null.
bool Raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr);
// The nearest non-trigger collider on the segment from -> to.
bool Linecast(World& world, Vec3 from, Vec3 to, RaycastHit* hit = nullptr);
// The nearest non-trigger collider that a sphere of `radius` meets moving from origin along direction
// within maxDistance; the colliders of `ignored` and of everything under it are not in the way (a
// vehicle's body, wheels and riders). `hit->distance` is how far its centre got, so the sphere stops
// `radius` short of the surface whatever the angle. Bodies' parts are reported with no collider.
bool SphereCast(World& world, Vec3 origin, float radius, Vec3 direction, float maxDistance, const SceneObject* ignored,
                RaycastHit* hit = nullptr);

// Many casts in one small box (a vehicle's clearance casts in a frame): while a region lives, a cast
// whose whole segment lies in its box looks only at the colliders found in the box, found once and
// again only after the physics scene changed, instead of walking the whole scene. Results are
// exactly those of the same casts without it; casts that leave the box simply walk the scene.
// Lives on the stack of the code that casts, within one world.
class CastRegion {
public:
    CastRegion(World& world, Vec3 min, Vec3 max);
    ~CastRegion();
    CastRegion(const CastRegion&) = delete;
    CastRegion& operator=(const CastRegion&) = delete;

private:
    World& world_;
};

// Every enabled, non-trigger collider of an active object that has neither a rigid body nor a
// character controller: the level's static geometry, in world space, in scene order.
std::vector<ColliderShape> CollectStaticShapes(World& world);

// Gravity of the world's rigid bodies (default 0, -9.81, 0).
Vec3 Gravity(World& world);
void SetGravity(World& world, Vec3 gravity);

}  // namespace bd
