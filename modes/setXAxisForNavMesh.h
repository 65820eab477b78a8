#pragma once
// On a slope of the traffic course: a car standing in it is pitched to the slope, keeping the
// trigger's own heading and roll.
#include "platform/engine/Component.h"

namespace bd {

class setXAxisForNavMesh : public Script {
public:
    float x_Axis_Val = 345;   // degrees

    void OnTriggerStay(Collider& other) override;
};

}  // namespace bd
