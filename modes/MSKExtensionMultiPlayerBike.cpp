/*
 * Activates one rider, switches the others off and aims the camera. With currentPlayer 2 and three
 * entries, position 2 is shown; a pick outside the list hides them all and leaves the camera's
 * target unchanged.
 */
#include "modes/MSKExtensionMultiPlayerBike.h"

#include "level/GameConstant.h"

namespace bd {

void MSKExtensionMultiPlayerBike::OnFirstFrame() {
    for (size_t p = 0; p < players.size(); ++p) {
        if (static_cast<int>(p) == GameConstant::currentPlayer) {
            players[p]->SetActive(true);
            bikeCameraScript->target = players[p];
        } else {
            players[p]->SetActive(false);
        }
    }
}

REGISTER_SCRIPT(MSKExtensionMultiPlayerBike, BD_FIELDS(bikeCameraScript, players), BD_METHODS());

}  // namespace bd
