#pragma once
// The mother's control: turns the input into a direction relative to the main camera, turns her
// towards it, picks the walk, run or carrying animation with its speed, and finishes the level when
// she walks into a "complete" volume. Moves through the MotorFunctions on the same object.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace bd {

class Animator;
class Camera;
class MotorFunctions;
class SceneObject;

class CharacterMovement : public Script {
public:
    float speed = 0.5f;      // speed factor; chosen anew every frame, used by the next frame's step
    float RunSpeed = 0.8f;
    float turnSpeed = 10;    // times the frame time: the turn's interpolation fraction
    float speed_jump = 20;   // what jump() hands the motor; no control of the mother jumps
    Ref<SceneObject> gift;   // may be empty: hidden at the finish, removed by DestroyGift
    // Added to the input axes of the same names; any value but 0 runs. The on-screen joystick writes them.
    float Horizontal = 0, Vertical = 0;

    // State.
    Ref<MotorFunctions> motor;
    Ref<Animator> anim;
    Ref<Camera> mainCamera;  // taken once (on creation, else on the first step): a later main camera
                             // does not change the movement frame
    float speed_Move_Multiplier = 1;
    Vec3 direction;          // the last requested velocity
    bool check = true;       // false once the finish has run

    void DestroyGift();
    void jump();

    void OnCreate() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

private:
    void MovementStep();
    void AnimationChoice();
};

}  // namespace bd
