#pragma once
// A rigid body makes its object's solid colliders one simulated body. Kinematic bodies follow their
// transform; dynamic ones are moved by the simulation, which writes the pose and velocities back
// after every fixed step. Fields are re-read each step: clearing isKinematic lets the body fall on
// the next step, and writing velocity or moving the object teleports or pushes the body.
// A body needs at least one enabled, non-trigger collider on its own object to be simulated.
// The body's origin is the object's pivot.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bd {

class RigidBody final : public Component {
public:
    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    Vec3 velocity;            // units per second
    Vec3 angularVelocity;     // radians per second, world axes

    void OnCreate() override;   // joins the physics world of its scene
};

}  // namespace bd
