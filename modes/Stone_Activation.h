#pragma once
// On each rock of the stones and helicopter courses: once the player's flag says a rock stretch has
// begun, the rock is let go under physics after its own wait.
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/RigidBody.h"

namespace bd {

class Stone_Activation : public Script {
public:
    float waitTime = 0;   // seconds from the first false flag until the rock falls

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    Routine release();

    Ref<SceneObject> Player;   // the object tagged "bicycle"
    Ref<RigidBody> rigidBody;  // the rock's own body, held kinematic until released
};

}  // namespace bd
