#include "modes/Stone_Activation.h"

#include "modes/HelicopterModeStones.h"
#include "modes/Stones.h"
#include "platform/engine/World.h"

namespace bd {

void Stone_Activation::OnFirstFrame() {
    Player = GetWorld().FindWithTag("bicycle");
    rigidBody = Object().GetComponent<RigidBody>();
}

void Stone_Activation::OnFrame() {
    bool state = GetWorld().SceneName() == "HeliCopterMode"
                     ? Ref<HelicopterModeStones>(Player->GetComponent<HelicopterModeStones>())->Vehicles_State
                     : Ref<Stones>(Player->GetComponent<Stones>())->Vehicles_State;
    // One wait per frame with the flag down; the first to end lets the rock go, the rest change nothing.
    if (!state) StartRoutine(release());
}

Routine Stone_Activation::release() {
    co_await Wait(waitTime);
    rigidBody->isKinematic = false;
}

REGISTER_SCRIPT(Stone_Activation, BD_FIELDS(waitTime), BD_METHODS());

}  // namespace bd
