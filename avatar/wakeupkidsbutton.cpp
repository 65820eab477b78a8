#include "avatar/wakeupkidsbutton.h"

#include "platform/engine/SceneObject.h"
#include "platform/physics/Collider.h"

namespace bd {

// Every step she stays, so the button comes back within a step if something else hides it.
void wakeupkidsbutton::OnTriggerStay(Collider& other) {
    if (other.Object().CompareTag("Player")) button->SetActive(true);
}

void wakeupkidsbutton::OnTriggerExit(Collider& other) {
    if (other.Object().CompareTag("Player")) button->SetActive(false);
}

REGISTER_SCRIPT(wakeupkidsbutton, BD_FIELDS(button), BD_METHODS())

}  // namespace bd
