#include "avatar/CameraFollowed.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

void CameraFollowed::OnFirstFrame() {
    // Read back in 0..360: a pivot that starts looking up (350) is clamped to looking steeply down.
    Vec3 e = Object().LocalEulerAngles();
    rotX = e.x;
    rotY = e.y;
    CameraFollowObj = GetWorld().FindWithTag("camerafollow");
    // Without a follow point the rig only turns; there is no name to write then.
    if (CameraFollowObj) GetWorld().Log(CameraFollowObj->Name());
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
    rotY += (finalInputX + in.GetAxis("Mouse X")) * inputSensitivity * dt;
    rotX += (finalInputZ - in.GetAxis("Mouse Y")) * inputSensitivity * dt;
    rotX = mathf::Clamp(rotX, -clampAngleYup, clampAngleYup);
    Object().SetRotation(Quat::Euler(rotX, rotY, 0));
}

void CameraFollowed::OnAfterFrame() {
    if (!CameraFollowObj) return;
    SceneObject& pivot = Object();
    pivot.SetPosition(MoveTowards(pivot.Position(), CameraFollowObj->Position(), CameraMoveSpeed * GetWorld().DeltaTime()));
}

REGISTER_SCRIPT(CameraFollowed,
                BD_FIELDS(CameraMoveSpeed, clampAngleYup, inputSensitivity, mouseX, mouseY, finalInputX, finalInputZ,
                          CameraFollowObj, rotY, rotX),
                BD_METHODS())

}  // namespace bd
