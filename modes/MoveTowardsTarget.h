#pragma once
// Flies forward at a steady speed and turns to face its target every frame, so it curves into the
// target and carries on past it. A standing mover takes the target of the chosen vehicle.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class MoveTowardsTarget : public Script {
public:
    std::vector<Ref<SceneObject>> allTargets;   // one per selectable vehicle, in "SelectedTruck" order
    Ref<SceneObject> target;
    float speed = 1;                            // units per second
    bool standing = false;

    void OnEnable() override;
    void OnFrame() override;
};

}  // namespace bd
