#pragma once
// The on-screen panel for the selected vehicle's head lights and turn indicators. Each light has an
// "On" button, shown while it is off, and an "Off" button, shown while it is on.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class LightsManager : public Script {
public:
    // One entry per selectable vehicle, in selection order.
    std::vector<Ref<SceneObject>> headLights, leftIndicators, rightIndicators;
    Ref<SceneObject> leftIndicatorOnUI, leftIndicatorOffUI, rightIndicatorOnUI, rightIndicatorOffUI, headLightOnUI,
        headLightOffUI;

    // State: the selected vehicle's lights, chosen on the first frame.
    Ref<SceneObject> headLight, leftIndicator, rightIndicator;

    void OnFirstFrame() override;

    // Buttons; each plays the button sound first.
    void headLightOnFunction();
    void headLightOffFunction();
    void leftIndicatorOnFunction();
    void leftIndicatorOffFunction();
    void rightIndicatorOnFunction();
    void rightIndicatorOffFunction();
};

}  // namespace bd
