#pragma once
// Carries its object round a circle about the world vertical axis through the target, keeping its
// distance, height and facing relative to the circle.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class RotateAroundScript : public Script {
public:
    Ref<SceneObject> target;   // must be set
    float speed = 10;          // degrees per second of game time

    void OnFrame() override;
};

}  // namespace bd
