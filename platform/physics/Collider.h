#pragma once
// Colliders: box, sphere and capsule volumes on a scene object. A collider on an object without a
// rigid body or character controller is static level geometry (there is no separate static
// collider type). A trigger reports overlaps instead of blocking; the flag may change at any time
// and takes effect on the next physics step. Disabling the component, or deactivating its object,
// takes it out of the physics world on the next step (and out of casts at once).
//
// Trigger and collision callbacks are delivered after each fixed physics step, never from inside the
// simulation, to every component of both objects (disabled ones included). A pair reports only when
// one side has a rigid body or a character controller.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/physics/ColliderShape.h"

namespace bd {

class RigidBody;

struct Vec4Key {
    float a = 0, b = 0, c = 0, d = 0;
    bool operator==(const Vec4Key&) const = default;
};

class Collider : public Component {
public:
    Vec3 center;              // local offset of the volume from the object's pivot
    bool isTrigger = false;
    bool walkable = false;    // static geometry the navigation mesh is baked on

    void SetTrigger(bool trigger) { isTrigger = trigger; }
    // World-space axis-aligned bounds of the volume as it is now.
    Bounds GetBounds() const { return WorldShape().WorldBounds(); }
    virtual ColliderShape WorldShape() const = 0;
    // The settings of its own (beyond the transform) that its volume is built from, as four numbers
    // that change whenever the volume would: the physics world rebuilds only when they do.
    virtual Vec4Key ShapeKey() const = 0;
    RigidBody* AttachedRigidBody() const;

    void OnCreate() override;   // joins the physics world of its scene
};

class BoxCollider final : public Collider {
public:
    Vec3 size = Vec3::One();
    ColliderShape WorldShape() const override;
    Vec4Key ShapeKey() const override { return {size.x, size.y, size.z, 0}; }
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;
    ColliderShape WorldShape() const override;
    Vec4Key ShapeKey() const override { return {radius, 0, 0, 0}; }
};

class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;      // tip to tip
    int direction = 1;        // the axis it lies along: 0 = X, 1 = Y, 2 = Z
    ColliderShape WorldShape() const override;
    Vec4Key ShapeKey() const override { return {radius, height, static_cast<float>(direction), 0}; }
};

// One contact reported to OnCollisionEnter; valid for the duration of the callback only.
struct Collision {
    Collider* collider = nullptr;   // the other object's collider
    Vec3 point;                     // world contact point
    Vec3 normal;                    // from the other collider towards this object
    Vec3 relativeVelocity;          // the other's velocity minus this object's, before the step

    SceneObject& Object() const { return collider->Object(); }
};

}  // namespace bd
