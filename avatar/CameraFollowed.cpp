#include "avatar/CameraFollowed.h"

#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

void CameraFollowed::OnEnable() {
    if (CameraFollowObj) Object().SetPosition(CameraFollowObj->Position());
}

void CameraFollowed::OnFirstFrame() {
    // Read back in 0..360: a pivot that starts looking up (350) is clamped to looking steeply down.
    Vec3 e = Object().LocalEulerAngles();
    rotX = e.x;
    rotY = e.y;
    CameraFollowObj = GetWorld().FindWithTag("camerafollow");
    // Without a follow point the rig only turns; there is no name to write then.
    if (CameraFollowObj) GetWorld().Log(CameraFollowObj->Name());
    startPitch = mathf::Clamp(rotX, -clampAngleYup, clampAngleYup);
}

void CameraFollowed::OnFrame() {
    // The look input as the rig has always refreshed it (with the scene's zeros it stays 0).
    finalInputX = finalInputX + mouseX;
    finalInputZ = mouseY - finalInputZ;
    // Touch and mouse look: the look area's drag of this frame ("Mouse X"/"Mouse Y", 0 when not
    // dragged) turns the rig on top of that; dragging up looks up. Fed per frame rather than through
    // mouseX/mouseY, which the refresh above would accumulate into an endless spin.
    const Input& in = GetWorld().GetInput();
    float dt = GetWorld().DeltaTime();
    float lookX = in.GetAxis("Mouse X"), lookY = in.GetAxis("Mouse Y");
    rotY += (finalInputX + lookX) * inputSensitivity * dt;
    rotX += (finalInputZ - lookY) * inputSensitivity * dt;
    rotX = mathf::Clamp(rotX, -clampAngleYup, clampAngleYup);
    lookIdle = lookX != 0 || lookY != 0 ? 0 : lookIdle + dt;
    bool running = false;
    if (CameraFollowObj) {
        Vec3 at = CameraFollowObj->Position();
        running = dt > 0 && (at - lastFollow).Magnitude() > recentreMinSpeed * dt;
        lastFollow = at;
    }
    if (recentreAfter > 0 && lookIdle >= recentreAfter && running) {
        // Behind her while she runs, so that she runs away from the camera rather than towards it
        // (walking up to something, the view holds still); a turn of more than 150 degrees waits (she walks at the camera on purpose, and chasing her heading
        // while her movement is relative to the camera would spin them both).
        Vec3 heading = CameraFollowObj->Forward();
        heading.y = 0;
        if (heading.Magnitude() > 1e-3f) {
            float wantedYaw = std::atan2(heading.x, heading.z) * mathf::Rad2Deg;
            float delta = mathf::DeltaAngle(rotY, wantedYaw);
            float step = recentreSpeed * dt;
            if (std::fabs(delta) < 150) rotY += mathf::Clamp(delta, -step, step);
        }
        rotX = mathf::MoveTowards(rotX, startPitch, recentreSpeed * 0.5f * dt);
    }
    Object().SetRotation(Quat::Euler(rotX, rotY, 0));
}

void CameraFollowed::OnAfterFrame() {
    if (!CameraFollowObj) return;
    SceneObject& pivot = Object();
    Vec3 to = CameraFollowObj->Position();
    if (snapDistance > 0 && (to - pivot.Position()).Magnitude() > snapDistance) pivot.SetPosition(to);
    else pivot.SetPosition(MoveTowards(pivot.Position(), to, CameraMoveSpeed * GetWorld().DeltaTime()));
}

REGISTER_SCRIPT(CameraFollowed,
                BD_FIELDS(CameraMoveSpeed, clampAngleYup, inputSensitivity, mouseX, mouseY, finalInputX, finalInputZ,
                          recentreAfter, recentreSpeed, recentreMinSpeed, snapDistance, CameraFollowObj, rotY, rotX, startPitch, lookIdle),
                BD_METHODS())

}  // namespace bd
