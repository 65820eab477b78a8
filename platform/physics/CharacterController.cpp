/*
 * Passes moves to the world's physics, which writes the position and state back, and describes the
 * capsule that physics sweeps.
 */
#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace bd {

Vec3 CharacterController::Move(Vec3 delta) { return PhysicsWorld::Of(GetWorld()).MoveCharacter(*this, delta); }

ColliderShape CharacterController::WorldShape() const {
    // Always upright, whatever the object's rotation: the avatar turns inside its capsule.
    const SceneObject& o = Object();
    Vec3 scale = o.LossyScale();
    ColliderShape s;
    s.kind = ShapeKind::Capsule;
    // The offset is scaled but not rotated, matching the upright capsule.
    s.center = o.Position() + Scale(scale, center);
    s.radius = std::fabs(radius) * std::max(std::fabs(scale.x), std::fabs(scale.z));
    // Never shorter than its two end caps: radius 0.5, height 2 and scale (3, 1, 1) give radius
    // 1.5 and height 3.
    s.height = std::max(std::fabs(height * scale.y), 2 * s.radius);
    s.collider = this;
    return s;
}

REGISTER_COMPONENT(CharacterController,
                   BD_FIELDS(center, radius, height, slopeLimit, stepOffset, skinWidth, isGrounded, velocity), BD_METHODS());

}  // namespace bd
