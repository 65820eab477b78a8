#pragma once
// A checkpoint of the bicycle course: touched by the rider it vanishes with a sound and tells any
// listener; passed without a touch it removes itself once the rider is 15 units beyond it (the
// rider travels towards decreasing z).
#include <functional>

#include "modes/ClassEvent.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class CheckPoint : public Script {
public:
    using checkPoint = ClassEvent<>;
    // Raised each time any checkpoint is touched. Subscribe when enabled, unsubscribe when disabled.
    static checkPoint OnCheckPointEnter;

    void OnFirstFrame() override;
    void OnTriggerEnter(Collider& other) override;
    void OnFrame() override;

private:
    Ref<SceneObject> Player;            // the rider, tagged "bicycle"
    Ref<SceneObject> checkpointsound;   // "Checkpoint Sound", carries the checkpoint's audio source
};

}  // namespace bd
