/*
 * Stores level 8's registered holder and registers its inherited fields under the names kLevel8's
 * rows use.
 */
#include "level/level9newscript.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<level9newscript> level9newscript::instance;

REGISTER_SCRIPT(level9newscript, BD_FIELDS(GarageCar, MarketCar, MarketMomSpawn, DummyFood1, DummyFood2, DummyCart, PlayerCart, Level_Checkpoints, TaskObjects), BD_METHODS());

}  // namespace bd
