/*
 * Works out each collider's volume in world space from its own settings and its object's position,
 * rotation and scale, and measures axis-aligned bounds on the result. A collider joins the physics
 * world on creation; from then on that world asks for the volume whenever it syncs and compares it
 * with what it last built. Nothing is cached here, so every call reflects the object as it stands.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace bd {

namespace {
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(Vec3 v) { return std::max({v.x, v.y, v.z}); }
}  // namespace

bool Bounds::Contains(Vec3 p) const {
    Vec3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    // Boxes overlap when their centres are no further apart than their half sizes together, on
    // every axis; touching counts.
    Vec3 d = Abs(center - o.center), e = extents + o.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

void ColliderShape::CapsuleSegment(Vec3& a, Vec3& b) const {
    Vec3 axis = rotation * Vec3::Up();
    // Height 2 and radius 0.5 put the end centres 0.5 either side of the middle. A height under
    // the diameter gives 0, a plain sphere.
    float half = std::max(0.0f, height * 0.5f - radius);
    a = center - axis * half;
    b = center + axis * half;
}

Bounds ColliderShape::WorldBounds() const {
    switch (kind) {
        case ShapeKind::Box: {
            // Extents of a rotated box: each world axis gathers the box axes' projections.
            Vec3 ax = Abs(rotation * Vec3(halfExtents.x, 0, 0));
            Vec3 ay = Abs(rotation * Vec3(0, halfExtents.y, 0));
            Vec3 az = Abs(rotation * Vec3(0, 0, halfExtents.z));
            return {center, ax + ay + az};
        }
        case ShapeKind::Sphere: return {center, Vec3(radius, radius, radius)};
        case ShapeKind::Capsule: {
            Vec3 a, b;
            CapsuleSegment(a, b);
            // The radius is added after the segment's extents are taken, as the end spheres reach
            // equally far along every world axis however the capsule leans.
            Vec3 e = Abs(b - a) * 0.5f + Vec3(radius, radius, radius);
            return {center, e};
        }
    }
    return {center, {}};
}

void Collider::OnCreate() { PhysicsWorld::Of(GetWorld()).Add(*this); }

RigidBody* Collider::AttachedRigidBody() const { return Object().GetComponent<RigidBody>(); }

ColliderShape BoxCollider::WorldShape() const {
    const SceneObject& o = Object();
    ColliderShape s;
    s.kind = ShapeKind::Box;
    s.center = o.TransformPoint(center);
    s.rotation = o.Rotation();
    // A mirrored object has negative scale; half extents must stay positive.
    s.halfExtents = Abs(Scale(size, o.LossyScale())) * 0.5f;
    s.isTrigger = isTrigger;
    s.walkable = walkable;
    s.collider = this;
    return s;
}

ColliderShape SphereCollider::WorldShape() const {
    const SceneObject& o = Object();
    ColliderShape s;
    s.kind = ShapeKind::Sphere;
    s.center = o.TransformPoint(center);
    s.rotation = o.Rotation();
    // A sphere stays a sphere under uneven scale by following the largest axis: radius 0.5 at
    // scale (1, 3, 2) becomes 1.5.
    s.radius = std::fabs(radius) * MaxOf(Abs(o.LossyScale()));
    s.isTrigger = isTrigger;
    s.walkable = walkable;
    s.collider = this;
    return s;
}

ColliderShape CapsuleCollider::WorldShape() const {
    const SceneObject& o = Object();
    Vec3 scale = Abs(o.LossyScale());
    // Also keeps the index into kAxisTurn in range, whatever number a scene or script wrote.
    int axis = std::clamp(direction, 0, 2);
    float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
    float across = axis == 0 ? std::max(scale.y, scale.z) : axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y);
    static const Quat kAxisTurn[3] = {Quat::FromToRotation(Vec3::Up(), Vec3::Right()), Quat::Identity(),
                                      Quat::FromToRotation(Vec3::Up(), Vec3::Forward())};
    ColliderShape s;
    s.kind = ShapeKind::Capsule;
    s.center = o.TransformPoint(center);
    // The turn from Up to the chosen axis applies first, in local space, and the object's rotation
    // after it; swapped, the capsule would lean wrongly once the object turns.
    s.rotation = o.Rotation() * kAxisTurn[axis];
    s.radius = std::fabs(radius) * across;
    s.height = std::max(std::fabs(height) * along, 2 * s.radius);
    s.isTrigger = isTrigger;
    s.walkable = walkable;
    s.collider = this;
    return s;
}

REGISTER_COMPONENT(BoxCollider, BD_FIELDS(center, size, isTrigger, walkable), BD_METHODS(SetTrigger));
REGISTER_COMPONENT(SphereCollider, BD_FIELDS(center, radius, isTrigger, walkable), BD_METHODS(SetTrigger));
REGISTER_COMPONENT(CapsuleCollider, BD_FIELDS(center, radius, height, direction, isTrigger, walkable),
                   BD_METHODS(SetTrigger));

}  // namespace bd
