#pragma once
// The pivot of the mother's third-person camera rig: glides after the "camerafollow" point and turns
// by the accumulated look input (yaw free, pitch clamped).
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class CameraFollowed : public Script {
public:
    float CameraMoveSpeed = 120;   // top speed towards the follow point, units/s
    float clampAngleYup = 80;      // pitch limit both ways, degrees
    float inputSensitivity = 150;  // degrees per second per unit of look input
    float mouseX = 0, mouseY = 0;  // raw look input
    float finalInputX = 0, finalInputZ = 0;

    // State.
    Ref<SceneObject> CameraFollowObj;
    float rotY = 0, rotX = 0;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnAfterFrame() override;   // after everyone's frame work, so the follow point has moved
};

}  // namespace bd
