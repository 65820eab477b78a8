/*
 * Registers the car, family and marker fields under the names by which they are looked up.
 */
#include "level/Level4_script.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<Level4_script> Level4_script::instance;

REGISTER_SCRIPT(Level4_script, BD_FIELDS(GarageCar1, Husband, boy, Level_Checkpoints, TaskObjects), BD_METHODS());

}  // namespace bd
