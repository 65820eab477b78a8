#pragma once
// Spins its object about the world vertical axis; a negative speed turns the other way.
#include "platform/engine/Component.h"

namespace bd {

class rotate : public Script {
public:
    int rotationspeed = 5;   // degrees per second of game time

    void OnFrame() override;
};

}  // namespace bd
