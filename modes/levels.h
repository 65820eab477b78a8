#pragma once
// Opens a level: switches the listed objects off and, when a time is set, plays the short cut-scene
// (the third shot comes on after `time` seconds, the first two go off one second later).
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class levels : public Script {
public:
    std::vector<Ref<SceneObject>> turnOff;
    std::vector<Ref<SceneObject>> cutscene;   // at least three shots
    float time = 0;                           // seconds; 0 plays no cut-scene

    void OnFirstFrame() override;

private:
    Routine playCutscene();
};

}  // namespace bd
