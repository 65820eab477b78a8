/*
 * Switches its object off on the first frame unless the stored level exceeds the limit: with a
 * limit of 5, level 5 hides it and level 6 keeps it.
 */
#include "modes/FromLevelSix.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

void FromLevelSix::OnFirstFrame() {
    float level = static_cast<float>(GetWorld().Settings().GetInt("forestLevelNumber", 1));
    if (!(upperLimit < level)) Object().SetActive(false);
}

REGISTER_SCRIPT(FromLevelSix, BD_FIELDS(upperLimit), BD_METHODS());

}  // namespace bd
