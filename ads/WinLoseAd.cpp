/*
 * Registers WinLoseAd as a script with empty field and method lists.
 */
#include "ads/WinLoseAd.h"

#include "platform/engine/SceneObject.h"

namespace bd {

REGISTER_SCRIPT(WinLoseAd, BD_FIELDS(), BD_METHODS());

}  // namespace bd
