/*
 * Trades each policeman who walks into the point for one of the hidden figures standing there,
 * then destroys the walker. The shared counts choose the figure, and the class-wide event hides
 * one again by its number while the point is enabled.
 */
#include "modes/CheckInScript.h"

#include <string>

#include "level/GameConstant.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace bd {

CheckInScript::disablepoliceman CheckInScript::DisablePoliceMan;

void CheckInScript::OnCreate() {
    for (const Ref<SceneObject>& p : policemen) p->SetActive(false);
}

void CheckInScript::OnEnable() {
    // The handler captures this, so OnDisable must remove it before the point goes away.
    subscription_ = DisablePoliceMan.Subscribe(*this, [this](int32_t index) { DeactivatePoliceMan(index); });
}

void CheckInScript::OnDisable() {
    DisablePoliceMan.Unsubscribe(subscription_);
    subscription_ = 0;
}

void CheckInScript::OnTriggerEnter(Collider& other) {
    if (!other.Object().CompareTag("Policeman")) return;
    GameConstant::policeCountOnPoint += 1;
    // With totalPoliceMen at 2 and the count just raised to 1, n is 3 and policemen[2] appears.
    int n = GameConstant::totalPoliceMen + GameConstant::policeCountOnPoint;
    // The place of the last policeman in the list counts too, so a full point shows everyone.
    if (HasPlace(n)) policemen.at(n - 1)->SetActive(true);
    GetWorld().Destroy(other.Object());
    GetWorld().Log(" sub Total count is :  " + std::to_string(GameConstant::policeCountOnPoint));
}

void CheckInScript::DeactivatePoliceMan(int32_t index) {
    if (HasPlace(index)) policemen.at(index - 1)->SetActive(false);
}

REGISTER_SCRIPT(CheckInScript, BD_FIELDS(policemen), BD_METHODS());

}  // namespace bd
