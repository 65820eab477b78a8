/*
 * Registers the holder's fields by name, which is how Manager's task steps find them; DriveCar
 * uses instance directly.
 */
#include "level/Level10_script.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<Level10_script> Level10_script::instance;

REGISTER_SCRIPT(Level10_script, BD_FIELDS(Soup_tray_1, Soup_tray_2, TrayInHand, Husband_sit, Husband_Ready, GarageCar, Level_Checkpoints, VF_checkpoint), BD_METHODS());

}  // namespace bd
