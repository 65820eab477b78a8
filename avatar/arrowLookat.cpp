/*
 * Turns the object towards its target's current position every frame.
 */
#include "avatar/arrowLookat.h"

#include "platform/engine/SceneObject.h"

namespace bd {

void arrowLookat::OnFrame() {
    if (target) Object().LookAt(target->Position());
}

REGISTER_SCRIPT(arrowLookat, BD_FIELDS(target), BD_METHODS())

}  // namespace bd
