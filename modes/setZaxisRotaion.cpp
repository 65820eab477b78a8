/*
 * Clears the roll on a repeating timer that starts with no delay, writing pitch and yaw back as
 * they were read.
 */
#include "modes/setZaxisRotaion.h"

#include "platform/engine/SceneObject.h"

namespace bd {

// The timer is given the method by name, so this string, the method and its registration must
// agree.
void setZaxisRotaion::OnCreate() { InvokeRepeating("setRotaionZ", 0, 5); }

void setZaxisRotaion::setRotaionZ() {
    Vec3 e = Object().EulerAngles();
    Object().SetEulerAngles({e.x, e.y, 0});
}

REGISTER_SCRIPT(setZaxisRotaion, BD_FIELDS(), BD_METHODS(setRotaionZ));

}  // namespace bd
