#pragma once
// A direction arrow that always points its forward axis at its target, world up kept up.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class arrowLookat : public Script {
public:
    Ref<SceneObject> target;   // may be empty: the arrow then stays as it is

    void OnFrame() override;
};

}  // namespace bd
