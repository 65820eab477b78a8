#pragma once
// A teleport zone: the player who walks in is put at another place while a picture covers the
// jump for 3 seconds.
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class ChangeLocation : public Script {
public:
    Ref<SceneObject> newLocation;     // where the player is put
    Ref<SceneObject> animatedImage;   // shown during the move

    void OnTriggerEnter(Collider& other) override;

private:
    Routine hideImage();
};

}  // namespace bd
