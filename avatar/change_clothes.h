#pragma once
// Dresses a character model in the shop's outfit when the scene starts, and can show three objects
// one after the other (3-5 s, 7-9 s, then from 11 s on).
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class change_clothes : public Script {
public:
    std::string bluetop;                  // material name
    Ref<SceneObject> first, second, third;   // `first` empty: no sequence

    void OnFirstFrame() override;

private:
    Routine sequence_co();
};

}  // namespace bd
