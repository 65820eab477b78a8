/*
 * Defines the holder's shared reference and registers its family and bag objects, markers and task
 * objects by name.
 */
#include "level/Level3_script.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<Level3_script> Level3_script::instance;

REGISTER_SCRIPT(Level3_script, BD_FIELDS(Girl_sleep, Boy_sleep, Girl_ready, Boy_ready, Bags, BagInhand, BagsOnShoulders1, BagsOnShoulders2, Level_Checkpoints, TaskObjects), BD_METHODS());

}  // namespace bd
