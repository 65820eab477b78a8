#pragma once
// An upright capsule moved only by Move: it slides along what it hits, climbs slopes up to
// slopeLimit, steps onto ledges up to stepOffset high, and is never pushed by the simulation. It is
// a collider, so trigger zones see it (and its object's tag) on the physics step after a move.
// Move works at any time, also while the time scale is 0; it does not wait for a physics step.
#include "platform/physics/Collider.h"

namespace bd {

class CharacterController final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;       // tip to tip
    float slopeLimit = 45.0f;  // degrees; steeper surfaces are walls
    float stepOffset = 0.3f;   // the highest ledge it steps onto
    float skinWidth = 0.02f;   // the gap it keeps from what it touches
    // State, written by Move.
    bool isGrounded = false;   // it touched something below during its last move
    Vec3 velocity;             // the displacement of its last move over that frame's time

    // Moves by delta (world units), colliding and sliding; returns the displacement applied.
    Vec3 Move(Vec3 delta);
    ColliderShape WorldShape() const override;
    Vec4Key ShapeKey() const override { return {radius, height, 0, 0}; }
};

}  // namespace bd
