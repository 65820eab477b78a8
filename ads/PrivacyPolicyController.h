#pragma once
// The consent screen before the game proper: the privacy policy, continue and quit. Once the player
// has continued ("PolicyAgreed" = 1), later launches pass straight to the next scene of the build.
#include <string>

#include "platform/engine/Component.h"

namespace bd {

class PrivacyPolicyController : public Script {
public:
    PrivacyPolicyController();
    const std::string PrivacyPolicyLink;   // the policy host (app setting "policyHost") + "/PrivacyPolicy.html"

    void OnFirstFrame() override;
    void OnClickContinueButton();
    void OnClickQuitButton();
    void OnClickPrivayButton();
};

}  // namespace bd
