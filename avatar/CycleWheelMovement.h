#pragma once
// On a bicycle: shows only the selected bicycle model and makes its visible wheels follow the
// vehicle package's physics wheels.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class CycleWheelMovement : public Script {
public:
    Ref<SceneObject> WheelFront, WheelBack;            // the physics wheels
    Ref<SceneObject> cycleWheelFront, cycleWheelBack;  // the visible ones
    std::vector<Ref<SceneObject>> bikes;               // one model per selectable bike

    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace bd
