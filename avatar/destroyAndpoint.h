#pragma once
// A one-shot waypoint: anything entering shows the next one and removes this one, at once or after
// a 20-second cut-scene.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class destroyAndpoint : public Script {
public:
    Ref<SceneObject> nextCube;
    Ref<SceneObject> cutscene;   // may be empty: no cut-scene
    Ref<SceneObject> Dog;        // hidden while the cut-scene plays
    Ref<SceneObject> camera;     // the cut-scene's camera, switched off at its end

    void OnTriggerEnter(Collider& other) override;

private:
    Routine cutscene_co();
};

}  // namespace bd
