#pragma once
// The pivot of the mother's third-person camera rig: glides after the "camerafollow" point and turns
// by the accumulated look input (yaw free, pitch clamped).
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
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
    // Easing back: after this many seconds without look input the rig turns back behind the follow
    // point's heading and to its starting pitch, at recentreSpeed degrees per second. 0: it never does.
    float recentreAfter = 0;
    float recentreSpeed = 90;
    float recentreMinSpeed = 3;    // units per second the follow point must move at: while she runs
    // A follow point farther than this has been put somewhere (a task spot, out of the car): the
    // pivot goes there at once instead of gliding across the level. 0: it always glides.
    float snapDistance = 0;

    // State.
    Ref<SceneObject> CameraFollowObj;
    float rotY = 0, rotX = 0;
    float startPitch = 0;          // rotX after the first frame, where easing back levels it
    float lookIdle = 0;            // seconds since the last look input
    Vec3 lastFollow;               // the follow point a frame ago, for its speed

    void OnEnable() override;      // back from the car: on her at once, not gliding across town
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnAfterFrame() override;   // after everyone's frame work, so the follow point has moved
};

}  // namespace bd
