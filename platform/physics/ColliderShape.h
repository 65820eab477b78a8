#pragma once
// World-space descriptions of collider geometry: what the physics world builds its shapes from,
// what the navigation baker reads, and what bounds are measured on. Plain data, no library types.
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace bd {

class Collider;

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center;
    Vec3 extents;   // half the size along each axis

    Vec3 Size() const { return extents * 2.0f; }
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    bool Contains(Vec3 p) const;
    bool Intersects(const Bounds& o) const;
};

enum class ShapeKind { Box, Sphere, Capsule };

// One collider's geometry with its object's position, rotation and scale applied.
struct ColliderShape {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center;                    // world
    Quat rotation;                  // world; a capsule's axis is rotation * Up
    Vec3 halfExtents;               // box
    float radius = 0;               // sphere, capsule
    float height = 0;               // capsule, tip to tip (at least 2 * radius)
    bool isTrigger = false;
    bool walkable = false;
    Ref<Collider> collider;

    Bounds WorldBounds() const;
    // A capsule's two segment end points (the centres of its end spheres).
    void CapsuleSegment(Vec3& a, Vec3& b) const;
};

}  // namespace bd
