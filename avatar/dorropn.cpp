/*
 * Plays one animation per leaf on entry and another on exit, for objects tagged Player. No open
 * state is kept, so each such crossing plays its pair again.
 */
#include "avatar/dorropn.h"

#include "platform/engine/Animator.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace bd {

void dorropn::OnTriggerEnter(Collider& other) {
    if (!other.Object().CompareTag("Player")) return;
    GetWorld().Log("enter");
    left->Play("dooropnl");
    right->Play("dooropenr");
}

void dorropn::OnTriggerExit(Collider& other) {
    if (!other.Object().CompareTag("Player")) return;
    left->Play("doorclosel");
    right->Play("doorcloser");
}

REGISTER_SCRIPT(dorropn, BD_FIELDS(left, right), BD_METHODS())

}  // namespace bd
