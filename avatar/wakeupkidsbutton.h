#pragma once
// The wake-up zone: keeps its button shown, once per physics step, while the mother is inside.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class wakeupkidsbutton : public Script {
public:
    Ref<SceneObject> button;

    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace bd
