/*
 * Overwrites the local angles each frame, also holding y and z at zero.
 */
#include "avatar/RotateWheel.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

void RotateWheel::OnFrame() { Object().SetLocalEulerAngles(Vec3(-speed * GetWorld().DeltaTime(), 0, 0)); }

REGISTER_SCRIPT(RotateWheel, BD_FIELDS(speed), BD_METHODS())

}  // namespace bd
