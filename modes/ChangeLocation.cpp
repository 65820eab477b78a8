/*
 * Moves a player who enters the zone to newLocation, showing animatedImage before the jump; a
 * routine then waits 3 seconds and hides the picture, without holding up the trigger call.
 */
#include "modes/ChangeLocation.h"

#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace bd {

void ChangeLocation::OnTriggerEnter(Collider& other) {
    if (!other.Object().CompareTag("Player")) return;
    animatedImage->SetActive(true);
    other.Object().SetPosition(newLocation->Position());   // the rotation stays as it was
    StartRoutine(hideImage());
}

Routine ChangeLocation::hideImage() {
    co_await Wait(3);
    animatedImage->SetActive(false);
}

REGISTER_SCRIPT(ChangeLocation, BD_FIELDS(newLocation, animatedImage), BD_METHODS());

}  // namespace bd
