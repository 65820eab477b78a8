/*
 * Forwards each getter to the GameConstant static of the same name. Nothing is cached here, so a
 * caller gets the value as it stands at the moment of the call.
 */
#include "modes/GameConstantReadout.h"

#include "level/GameConstant.h"
#include "platform/engine/SceneObject.h"

namespace bd {

std::string GameConstantReadout::sceneToLoad() const { return GameConstant::sceneToLoad; }
bool GameConstantReadout::IsFreeMode() const { return GameConstant::IsFreeMode; }
int GameConstantReadout::policeCountOnPoint() const { return GameConstant::policeCountOnPoint; }
int GameConstantReadout::currentPlayer() const { return GameConstant::currentPlayer; }
bool GameConstantReadout::isTruckButtonClicked() const { return GameConstant::isTruckButtonClicked; }

// The values are exposed as methods because the component has no fields to hold them.
REGISTER_SCRIPT(GameConstantReadout, BD_FIELDS(), BD_METHODS(sceneToLoad, IsFreeMode, policeCountOnPoint, currentPlayer, isTruckButtonClicked));

}  // namespace bd
