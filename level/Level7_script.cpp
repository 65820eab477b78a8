/*
 * Defines the holder's shared reference and registers by name its children, bags and food trays,
 * along with the marker list.
 */
#include "level/Level7_script.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<Level7_script> Level7_script::instance;

REGISTER_SCRIPT(Level7_script, BD_FIELDS(SchoolGirl, SchoolBoy, Kidbag_1, Kidbag_2, KidSit_1, KidSit_2, BagInHand, BagPlaced, KitchenFoodTray_1, KitchenFoodTray_2, KidFoodTray_1, KidFoodTray_2, TrayInHand, Level_Checkpoints, VF_checkpoint), BD_METHODS());

}  // namespace bd
