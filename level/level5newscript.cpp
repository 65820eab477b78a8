/*
 * Stores level 5's registered holder and registers its inherited fields under the names
 * kSchoolRun's rows use.
 */
#include "level/level5newscript.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<level5newscript> level5newscript::instance;

REGISTER_SCRIPT(level5newscript, BD_FIELDS(GarageCar, Bags, BagInHand, Boy_Ready, Girl_Ready, KidsInCar, KidsToSchool, Level_Checkpoints, TaskObjects, VF_checkpoint), BD_METHODS());

}  // namespace bd
