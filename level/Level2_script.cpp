/*
 * Registers the holder under its own type, listing by name the fields it inherits from
 * MarketRunObjects.
 */
#include "level/Level2_script.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<Level2_script> Level2_script::instance;

REGISTER_SCRIPT(Level2_script, BD_FIELDS(GarageCar, MarketCar, MarketMomSpawn, DummyFood1, DummyFood2, DummyCart, PlayerCart, Level_Checkpoints, TaskObjects), BD_METHODS());

}  // namespace bd
