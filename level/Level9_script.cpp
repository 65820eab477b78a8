/*
 * Defines the holder's shared reference and registers by name its bags, bowls, trays and husband
 * objects, along with the marker list.
 */
#include "level/Level9_script.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<Level9_script> Level9_script::instance;

REGISTER_SCRIPT(Level9_script, BD_FIELDS(BagsPlaced_1, BagsPlaced_2, BagInHand, BowlPlaced_1, BowlPlaced_2, BowlPlaced_3, BowlPlaced_4, BowlInHand, Breakfast_Tray_1, Breakfast_Tray_2, TrayInHand, Husband_sit, Husband_Ready, Level_Checkpoints, VF_checkpoint), BD_METHODS());

}  // namespace bd
