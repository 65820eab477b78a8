#pragma once
// Walks its object's character controller by the input axes ("Horizontal" along X, "Vertical"
// along Z) at `speed` units per second of scaled time. A stand-in for an avatar when testing levels.
#include "platform/engine/Component.h"

namespace bd {

class AxisWalker : public Component {
public:
    float speed = 4;

    void OnFrame() override;
};

}  // namespace bd
