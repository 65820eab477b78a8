/*
 * Reads the shared sceneToLoad at the moment play is pressed. A level tap has by then replaced it
 * with GameMode; without a tap the earlier value stands.
 */
#include "modes/TrainlevelSelectionScript.h"

#include "level/GameConstant.h"

namespace bd {

std::string TrainlevelSelectionScript::PlayScene() const { return GameConstant::sceneToLoad; }

REGISTER_SCRIPT(TrainlevelSelectionScript,
                BD_FIELDS(forestLevels, forestSelectedLevel, forestLevel, Loading, totalUnlockedLevel, GameMode, unlockbutton),
                BD_METHODS(ForestLevelClicked, BackToModeSelection, forestLevelClicked, playuttonlicked, FreeMode,
                           UnlockButtonClicked, GAmeMode, Home));

}  // namespace bd
