/*
 * Fills in the steps the base class leaves to the forest menu. The free scene comes from the
 * shared sceneToLoad, which FreeMode sets to "GamePlayForest" just before asking, so an earlier
 * level tap does not affect it.
 */
#include "modes/levelSelectionScript.h"

#include "level/GameConstant.h"
#include "platform/engine/World.h"

namespace bd {

void levelSelectionScript::LogFirstFrame(int allUnlocked) { GetWorld().Log(std::to_string(allUnlocked)); }

std::string levelSelectionScript::FreeScene() const { return GameConstant::sceneToLoad; }

REGISTER_SCRIPT(levelSelectionScript,
                BD_FIELDS(forestLevels, forestSelectedLevel, forestLevel, Loading, totalUnlockedLevel, GameMode, unlockbutton),
                BD_METHODS(ForestLevelClicked, BackToModeSelection, forestLevelClicked, playuttonlicked, FreeMode,
                           UnlockButtonClicked, GAmeMode, Home));

}  // namespace bd
