#pragma once
// A changing spot: the mother walking in puts on the outfit chosen in the shop ("mom") a second later.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class changeclothes : public Script {
public:
    std::string top, bluetop, Bottom;   // material names
    Ref<SceneObject> AnimatedImage;     // shown on every change; nothing here hides it

    // State.
    Ref<SceneObject> Player;            // the object tagged "Player", found on the first frame

    void OnFirstFrame() override;
    void OnTriggerEnter(Collider& other) override;

private:
    Routine dress_co();
};

}  // namespace bd
