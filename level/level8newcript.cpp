/*
 * Stores level 7's holder reference and registers the fields kLevel7's rows name.
 */
#include "level/level8newcript.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<level8newcript> level8newcript::instance;

REGISTER_SCRIPT(level8newcript, BD_FIELDS(GarageCar1, girls, boy, Level_Checkpoints, TaskObjects), BD_METHODS());

}  // namespace bd
