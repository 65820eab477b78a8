/*
 * Takes one vehicle's lamps from parallel lists on the first frame and switches them through the
 * button handlers. Each handler changes a lamp and its pair of buttons together, so the panel
 * matches the lamp. Turning one indicator on first runs the other's Off handler, which keeps at
 * most one lit.
 */
#include "avatar/LightsManager.h"

#include "frontend/SoundManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

void LightsManager::OnFirstFrame() {
    // Counted from 1; no screen writes it, so the first set is the usual one.
    int n = GetWorld().Settings().GetInt("SelectedTruck", 1);
    // The setting counts from 1, so 1 takes entry 0. All three lists need an entry there: at()
    // throws for 0 or for a number above the list's size.
    headLight = headLights.at(n - 1);
    leftIndicator = leftIndicators.at(n - 1);
    rightIndicator = rightIndicators.at(n - 1);
    // Running the Off handlers brings lamps and buttons to a known state whatever the scene had
    // set; each also requests the button sound.
    leftIndicatorOffFunction();
    rightIndicatorOffFunction();
    headLightOffFunction();
}

void LightsManager::headLightOffFunction() {
    SoundManager::PlaySound(NameOfSounds::Button);
    headLightOffUI->SetActive(false);
    headLightOnUI->SetActive(true);
    headLight->SetActive(false);
}

void LightsManager::leftIndicatorOffFunction() {
    SoundManager::PlaySound(NameOfSounds::Button);
    leftIndicatorOffUI->SetActive(false);
    leftIndicatorOnUI->SetActive(true);
    leftIndicator->SetActive(false);
}

void LightsManager::rightIndicatorOffFunction() {
    SoundManager::PlaySound(NameOfSounds::Button);
    rightIndicatorOffUI->SetActive(false);
    rightIndicatorOnUI->SetActive(true);
    rightIndicator->SetActive(false);
}

void LightsManager::headLightOnFunction() {
    SoundManager::PlaySound(NameOfSounds::Button);
    headLightOffUI->SetActive(true);
    headLightOnUI->SetActive(false);
    headLight->SetActive(true);
}

void LightsManager::leftIndicatorOnFunction() {
    SoundManager::PlaySound(NameOfSounds::Button);
    rightIndicatorOffFunction();   // never both indicators at once
    leftIndicatorOffUI->SetActive(true);
    leftIndicatorOnUI->SetActive(false);
    leftIndicator->SetActive(true);
}

void LightsManager::rightIndicatorOnFunction() {
    SoundManager::PlaySound(NameOfSounds::Button);
    // The full Off handler runs, not just the lamp's switch, so the left buttons change too and
    // the sound is requested a second time.
    leftIndicatorOffFunction();
    rightIndicatorOffUI->SetActive(true);
    rightIndicatorOnUI->SetActive(false);
    rightIndicator->SetActive(true);
}

REGISTER_SCRIPT(LightsManager,
                BD_FIELDS(headLights, leftIndicators, rightIndicators, leftIndicatorOnUI, leftIndicatorOffUI,
                          rightIndicatorOnUI, rightIndicatorOffUI, headLightOnUI, headLightOffUI, headLight,
                          leftIndicator, rightIndicator),
                BD_METHODS(headLightOnFunction, headLightOffFunction, leftIndicatorOnFunction, leftIndicatorOffFunction,
                           rightIndicatorOnFunction, rightIndicatorOffFunction))

}  // namespace bd
