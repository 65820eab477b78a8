/*
 * Reacts to what touches the member's trigger, with rules that depend on the level: reaching the
 * player also shows the car panel and requests a fade-out.
 */
#include "avatar/HusbandIntoCar.h"

#include "level/Manager.h"
#include "platform/engine/Registry.h"
#include "platform/engine/World.h"
#include "platform/fade/ScreenFade.h"
#include "platform/physics/Collider.h"

namespace bd {

void HusbandIntoCar::OnTriggerEnter(Collider& other) {
    SceneObject& them = other.Object();
    if (Manager::instance->CurrentLevel == 4) {
        if (them.CompareTag("WalkEND")) Object().SetActive(false);
        // Returning here means that touching the player does nothing in level 4.
        return;
    }
    if (them.CompareTag("Player")) {
        Manager::instance->CarUI->SetActive(true);
        ScreenFade::RequestFadeOut(GetWorld(), 1);
        Object().SetActive(false);
    }
    if (them.CompareTag("Finish")) GetWorld().Log("enter");
}

REGISTER_SCRIPT(HusbandIntoCar, BD_FIELDS(), BD_METHODS());

}  // namespace bd
