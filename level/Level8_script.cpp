/*
 * Defines the holder's shared reference and registers by name its family poses, the door and the
 * markers.
 */
#include "level/Level8_script.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<Level8_script> Level8_script::instance;

REGISTER_SCRIPT(Level8_script, BD_FIELDS(Kid_sit_1, Kid_sit_2, Girl_standing, Boy_standing, Husband_sit, Husband_sleep, kid_sleep_1, kid_sleep_2, Door, Level_Checkpoints, VF_checkpoint), BD_METHODS());

}  // namespace bd
