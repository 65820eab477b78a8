/*
 * Turns the offset from the target and the object's own rotation by the same small angle each
 * frame, so it also follows a moving target.
 */
#include "avatar/RotateAroundScript.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

void RotateAroundScript::OnFrame() {
    Vec3 centre = target->Position();
    Quat turn = Quat::AngleAxis(speed * GetWorld().DeltaTime(), Vec3::Up());
    SceneObject& o = Object();
    o.SetPosition(centre + turn * (o.Position() - centre));
    o.SetRotation(turn * o.Rotation());
}

REGISTER_SCRIPT(RotateAroundScript, BD_FIELDS(target, speed), BD_METHODS())

}  // namespace bd
