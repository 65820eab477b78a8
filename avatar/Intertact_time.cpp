#include "avatar/Intertact_time.h"

#include "level/Manager.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/Collider.h"

namespace bd {

void Intertact_time::OnTriggerEnter(Collider& other) {
    if (!other.Object().CompareTag("Player")) return;
    if (Object().CompareTag("_Pick")) {
        // Her hands are full: no offer, and the box number stays.
        if (Manager::instance->Carrying) return;
        Manager::instance->BoxGrabCount = index;
        btn->SetActive(true);
    } else if (Object().CompareTag("_Drop")) {
        // Offered whether or not she carries anything.
        Manager::instance->BoxGrabCount = index;
        btn->SetActive(true);
    }
}

void Intertact_time::OnTriggerExit(Collider& other) {
    if (other.Object().CompareTag("Player")) btn->SetActive(false);
}

void Intertact_time::OnDisable() { btn->SetActive(false); }

REGISTER_SCRIPT(Intertact_time, BD_FIELDS(btn, index), BD_METHODS())

}  // namespace bd
