#pragma once
// The mother's small motor: smooths the requested velocity, adds gravity and moves the character
// controller on the same object. CharacterMovement hands it a velocity every frame.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace bd {

class CharacterController;
class Collider;

class MotorFunctions : public Script {
public:
    float gravityMultiplier = 1;    // scales the 90 units/s² of gravity
    float lerpTime = 10;            // how fast the applied horizontal velocity follows the requested one
    float distanceToGround = 0.1f;  // half the avatar's height; measured from the collider on the first frame

    // State.
    Vec3 moveDirection;             // the velocity actually applied
    Vec3 targetDirection;           // the velocity asked for
    float fallVelocity = 0;         // vertical speed, positive up; kept on landing
    bool isGrounded = false;
    Ref<CharacterController> controller;
    Ref<Collider> myCollider;       // the first collider of the object

    void Move(Vec3 dir) { targetDirection = dir; }
    void Stop();
    void jump(float jumpSpeed);
    bool onGroundCheck() const;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace bd
