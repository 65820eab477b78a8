#include "avatar/CheckpointCube.h"

#include "level/Manager.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/Collider.h"

namespace bd {

void CheckpointCube::OnTriggerEnter(Collider& other) {
    if (!other.Object().CompareTag("Player")) return;
    Manager::instance->CurrentTrigger = ObjectRef();
    InteractButton->SetActive(true);
}

void CheckpointCube::OnTriggerExit(Collider& other) {
    if (!other.Object().CompareTag("Player")) return;
    // Whatever marker it pointed at: with two overlapping markers, leaving either empties it.
    Manager::instance->CurrentTrigger = nullptr;
    InteractButton->SetActive(false);
}

void CheckpointCube::OnDisable() { InteractButton->SetActive(false); }

REGISTER_SCRIPT(CheckpointCube, BD_FIELDS(InteractButton), BD_METHODS())

}  // namespace bd
