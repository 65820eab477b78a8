/*
 * Registers the holder under its own type, listing by name the fields it inherits from
 * SchoolBagsObjects.
 */
#include "level/Level5_script.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<Level5_script> Level5_script::instance;

REGISTER_SCRIPT(Level5_script, BD_FIELDS(GarageCar, Bags, BagInHand, Boy_Ready, Girl_Ready, KidsInCar, KidsToSchool, Level_Checkpoints, TaskObjects, VF_checkpoint), BD_METHODS());

}  // namespace bd
