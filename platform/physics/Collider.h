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

class Collider : public Component {
public:
    Vec3 center;              // local offset of the volume from the object's pivot
    bool isTrigger = false;
    bool walkable = false;    // static geometry the navigation mesh is baked on

    void SetTrigger(bool trigger) { isTrigger = trigger; }
    // World-space axis-aligned bounds of the volume as it is now.
    Bounds GetBounds() const { return WorldShape().WorldBounds(); }
    virtual ColliderShape WorldShape() const = 0;
    RigidBody* AttachedRigidBody() const;

    void OnCreate() override;   // joins the physics world of its scene
};

class BoxCollider final : public Collider {
public:
    Vec3 size = Vec3::One();
    ColliderShape WorldShape() const override;
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;
    ColliderShape WorldShape() const override;
};

class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;      // tip to tip
    int direction = 1;        // the axis it lies along: 0 = X, 1 = Y, 2 = Z
    ColliderShape WorldShape() const override;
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
