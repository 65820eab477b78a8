#pragma once
// Keeps its object upright: every 5 seconds of game time its roll is set back to 0.
#include "platform/engine/Component.h"

namespace bd {

class setZaxisRotaion : public Script {
public:
    void OnCreate() override;
    void setRotaionZ();
};

}  // namespace bd
