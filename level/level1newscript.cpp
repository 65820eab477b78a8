/*
 * Stores level 0's registered holder and registers its inherited fields under the names kLevel0's
 * rows use.
 */
#include "level/level1newscript.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<level1newscript> level1newscript::instance;

REGISTER_SCRIPT(level1newscript, BD_FIELDS(GarageCar, MarketCar, MarketMomSpawn, DummyFood1, DummyFood2, DummyCart, PlayerCart, Level_Checkpoints, TaskObjects), BD_METHODS());

}  // namespace bd
