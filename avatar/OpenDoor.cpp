/*
 * Plays the same state on both door leaves when the player enters, then switches off this trigger
 * and its partner, so neither side can start the animation again.
 */
#include "avatar/OpenDoor.h"

#include "platform/engine/Animator.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/Collider.h"

namespace bd {

void OpenDoor::OnTriggerEnter(Collider& other) {
    if (!other.Object().CompareTag("Player")) return;
    const char* state = openFromInside ? "OpenfromInside" : "OpenfromOutside";
    Door1_Anim->Play(state);
    Door2_Anim->Play(state);
    Object().SetActive(false);
    other_door->SetActive(false);
}

REGISTER_SCRIPT(OpenDoor, BD_FIELDS(Door1_Anim, Door2_Anim, openFromInside, other_door), BD_METHODS())

}  // namespace bd
