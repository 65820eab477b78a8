/*
 * Keeps a requested and an applied velocity. Each frame tests the ground, eases the horizontal
 * part towards the request, moves the controller, then adds gravity for the next frame.
 */
#include "avatar/MotorFunctions.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsQueries.h"

namespace bd {

namespace {
constexpr float kGravity = 90;   // units/s², much stronger than real gravity so that falls stay short
}

void MotorFunctions::Stop() {
    // Clearing the applied velocity as well skips the easing; fallVelocity is untouched, so a fall
    // goes on.
    moveDirection = Vec3::Zero();
    targetDirection = Vec3::Zero();
}

void MotorFunctions::jump(float jumpSpeed) {
    // Uses the ground state of the last OnFrame, not a fresh test.
    if (isGrounded) fallVelocity = jumpSpeed;
}

bool MotorFunctions::onGroundCheck() const {
    if (controller->isGrounded) return true;
    Bounds b = myCollider->GetBounds();
    // The ray starts at the centre, so half the height reaches the feet and 0.1 is slack.
    return Raycast(GetWorld(), b.center, Vec3::Down(), distanceToGround + 0.1f);
}

void MotorFunctions::OnCreate() {
    controller = Object().GetComponent<CharacterController>();
    myCollider = Object().GetComponent<Collider>();
}

void MotorFunctions::OnFirstFrame() { distanceToGround = myCollider->GetBounds().extents.y; }

void MotorFunctions::OnFrame() {
    float dt = GetWorld().DeltaTime();
    isGrounded = onGroundCheck();
    // At 60 frames per second and lerpTime 10, this closes about a sixth of the gap per frame.
    Vec3 smoothed = Lerp(moveDirection, targetDirection, dt * lerpTime);
    moveDirection = Vec3(smoothed.x, fallVelocity, smoothed.z);
    controller->Move(moveDirection * dt);
    // Grounded or not was decided before this move; the fall speed is not reset on landing.
    if (!isGrounded) fallVelocity -= kGravity * gravityMultiplier * dt;
}

REGISTER_SCRIPT(MotorFunctions,
                BD_FIELDS(gravityMultiplier, lerpTime, distanceToGround, moveDirection, targetDirection, fallVelocity,
                          isGrounded),
                BD_METHODS(Stop, jump, onGroundCheck))

}  // namespace bd
