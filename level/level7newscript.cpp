/*
 * Stores level 6's registered holder and registers its fields under the names kLevel6's rows use.
 */
#include "level/level7newscript.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<level7newscript> level7newscript::instance;

REGISTER_SCRIPT(level7newscript, BD_FIELDS(GarageCar, Girl_Ready, KidsInCar, KidsToSchool, Level_Checkpoints, TaskObjects, VF_checkpoint), BD_METHODS());

}  // namespace bd
