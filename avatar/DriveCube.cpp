/*
 * Shows the level controller's drive button when the tagged player enters the zone and hides it
 * when she leaves; other colliders are ignored.
 */
#include "avatar/DriveCube.h"

#include "level/Manager.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/Collider.h"

namespace bd {

void DriveCube::OnTriggerEnter(Collider& other) {
    if (other.Object().CompareTag("Player")) Manager::instance->DriveCarbtn->SetActive(true);
}

void DriveCube::OnTriggerExit(Collider& other) {
    if (other.Object().CompareTag("Player")) Manager::instance->DriveCarbtn->SetActive(false);
}

REGISTER_SCRIPT(DriveCube, BD_FIELDS(), BD_METHODS())

}  // namespace bd
