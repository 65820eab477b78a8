/*
 * When the player enters, shows the image, swaps this spot's two child objects and starts a
 * delayed change of her materials. The player found on the first frame is the one dressed, not the
 * collider that entered.
 */
#include "avatar/changeclothes.h"

#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace bd {

void changeclothes::OnFirstFrame() { Player = GetWorld().FindWithTag("Player"); }

void changeclothes::OnTriggerEnter(Collider& other) {
    GetWorld().Log(other.Object().Name());
    if (!other.Object().CompareTag("Player")) return;
    AnimatedImage->SetActive(true);
    if (Object().ChildCount() > 0) {
        Object().GetChild(0).SetActive(true);
        Object().GetChild(1).SetActive(false);
    }
    StartRoutine(dress_co());
}

Routine changeclothes::dress_co() {
    co_await Wait(1);
    // Read after the wait, so the setting's value at that moment counts; any value but 0 picks
    // bluetop.
    int mom = GetWorld().Settings().GetInt("mom");
    // Child 0 of the mother wears the top, child 1 the lower body.
    Ref<Renderer>(Player->GetChild(0).GetComponent<Renderer>())->material = mom != 0 ? bluetop : top;
    Ref<Renderer>(Player->GetChild(1).GetComponent<Renderer>())->material = Bottom;
}

REGISTER_SCRIPT(changeclothes, BD_FIELDS(top, bluetop, Bottom, AnimatedImage, Player), BD_METHODS())

}  // namespace bd
