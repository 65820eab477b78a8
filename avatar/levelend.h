#pragma once
// An arrival zone: anything entering shows the kidjump scene piece.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class levelend : public Script {
public:
    Ref<SceneObject> kidjump;

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace bd
