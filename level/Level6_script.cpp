/*
 * Defines the holder's shared reference and registers its fire, bowl and tray objects and markers
 * by name.
 */
#include "level/Level6_script.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<Level6_script> Level6_script::instance;

REGISTER_SCRIPT(Level6_script, BD_FIELDS(LightFire, Bowl_placed, BowlInHand, TrayInHand, Tray_Soup_InHand, Tray_Soup_Placed, Level_Checkpoints, VF_checkpoint), BD_METHODS());

}  // namespace bd
