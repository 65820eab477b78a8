/*
 * Registration alone, so that scenes can name this script.
 */
#include "avatar/doors.h"

#include "platform/engine/SceneObject.h"

namespace bd {

REGISTER_SCRIPT(doors, BD_FIELDS(), BD_METHODS())

}  // namespace bd
