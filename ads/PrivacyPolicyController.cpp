/*
 * Gates the game behind a stored consent value. The first frame skips ahead when consent is on
 * record; otherwise the screen waits for one of its buttons.
 */
#include "ads/PrivacyPolicyController.h"

#include "platform/engine/AppConfig.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

PrivacyPolicyController::PrivacyPolicyController() : PrivacyPolicyLink(AppSetting("policyHost") + "/PrivacyPolicy.html") {}

void PrivacyPolicyController::OnFirstFrame() {
    // Only the exact value 1 skips the screen.
    if (GetWorld().Settings().GetInt("PolicyAgreed") == 1) {
        Object().SetActive(false);
        GetWorld().LoadScene(GetWorld().SceneIndex() + 1);
    }
}

void PrivacyPolicyController::OnClickContinueButton() {
    // Relies on build order: the scene to enter must directly follow this one.
    GetWorld().LoadScene(GetWorld().SceneIndex() + 1);
    GetWorld().Settings().SetInt("PolicyAgreed", 1);
    Object().SetActive(false);
}

// Stores nothing, so the screen returns at the next launch.
void PrivacyPolicyController::OnClickQuitButton() { GetWorld().GetDevice().Quit(); }

void PrivacyPolicyController::OnClickPrivayButton() { GetWorld().GetDevice().OpenUrl(PrivacyPolicyLink); }

REGISTER_SCRIPT(PrivacyPolicyController, BD_FIELDS(), BD_METHODS(OnClickContinueButton, OnClickQuitButton, OnClickPrivayButton));

}  // namespace bd
