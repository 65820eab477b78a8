/*
 * On the first frame swaps the first child's material if the "mom" setting is 1, then optionally
 * starts a timed show of three objects.
 */
#include "avatar/change_clothes.h"

#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

void change_clothes::OnFirstFrame() {
    if (GetWorld().Settings().GetInt("mom") == 1)
        Ref<SkinnedMeshRenderer>(Object().GetChild(0).GetComponent<SkinnedMeshRenderer>())->material = bluetop;
    // Only first is tested, so setting it requires second and third as well.
    if (first) StartRoutine(sequence_co());
}

Routine change_clothes::sequence_co() {
    co_await Wait(3);
    first->SetActive(true);
    co_await Wait(2);
    first->SetActive(false);
    co_await Wait(2);
    second->SetActive(true);
    co_await Wait(2);
    second->SetActive(false);
    co_await Wait(2);
    // Nothing here hides the third one again.
    third->SetActive(true);
}

REGISTER_SCRIPT(change_clothes, BD_FIELDS(bluetop, first, second, third), BD_METHODS())

}  // namespace bd
