#pragma once
// The trigger in front of a self-closing double door: open while the mother stands there, close
// when she leaves, any number of times.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class Animator;

class dorropn : public Script {
public:
    Ref<Animator> left, right;   // the two leaves

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace bd
