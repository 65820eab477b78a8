#pragma once
// A UI bar with a value between a minimum and a maximum (loading bars, volume).
#include "platform/engine/Component.h"

namespace bd {

class Slider : public Component {
public:
    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    bool interactable = false;   // a finger drags it (a volume); a bar that only shows progress is not

    void SetValue(float v);          // clamped to minValue..maxValue
    float NormalizedValue() const;   // where value lies in 0..1; 0 when the range is empty
};

}  // namespace bd
