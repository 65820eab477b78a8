#include "avatar/switchCamera.h"

#include "platform/engine/Animator.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/Collider.h"

namespace bd {

void switchCamera::OnTriggerEnter(Collider& other) {
    if (other.Object().Tag() != "Bus") return;
    otherSideCollider->SetActive(false);
    changeCameraButton->SetActive(true);
    StartRoutine(otherSide_co());
    Ref<Animator>(changeCameraButton->GetComponent<Animator>())->SetEnabled(true);
    StartRoutine(hideButton_co());
}

// Switches the other side off once more when it ends; whether that side ever comes back is the
// scene's business.
Routine switchCamera::otherSide_co() {
    co_await Wait(25);
    otherSideCollider->SetActive(false);
}

// Every entry starts its own; an earlier one still hides the button at its own time.
Routine switchCamera::hideButton_co() {
    co_await Wait(5);
    changeCameraButton->SetActive(false);
}

REGISTER_SCRIPT(switchCamera, BD_FIELDS(changeCameraButton, otherSideCollider), BD_METHODS())

}  // namespace bd
