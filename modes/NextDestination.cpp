#include "modes/NextDestination.h"

#include "platform/engine/World.h"
#include "platform/nav/NavMeshAgent.h"

namespace bd {

void NextDestination::OnTriggerStay(Collider& other) {
    if (!other.Object().CompareTag("Traffic")) return;
    NavMeshAgent* agent = other.Object().GetComponent<NavMeshAgent>();
    if (!agent) return;
    agent->SetDestination(nextPoint->Position());
    Ref<BoxCollider> box = nextPoint->GetComponent<BoxCollider>();
    box->SetEnabled(false);
    // Every step in the trigger starts its own wait, so the collider stays on for good only once
    // the car has been gone a whole second.
    StartRoutine(colliderBackOn(box));
}

Routine NextDestination::colliderBackOn(Ref<BoxCollider> box) {
    co_await Wait(1);
    box->SetEnabled(true);
}

REGISTER_SCRIPT(NextDestination, BD_FIELDS(nextPoint), BD_METHODS());

}  // namespace bd
