/*
 * Turns by speed times frame time: at 5, a 0.02 s frame adds 0.1 degrees.
 */
#include "avatar/rotate.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

void rotate::OnFrame() { Object().Rotate(Vec3(0, rotationspeed * GetWorld().DeltaTime(), 0), true); }

REGISTER_SCRIPT(rotate, BD_FIELDS(rotationspeed), BD_METHODS())

}  // namespace bd
