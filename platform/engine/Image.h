#pragma once
// A UI picture from a named sprite, optionally drawn partly (progress bars, timers).
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bd {

class Image : public Component {
public:
    Color color = Color::White();
    std::string sprite;
    // 0..1. SetFillAmount clamps; content and scripts may also write the field, and drawing clamps.
    float fillAmount = 1;
    int type = 0;         // 0 simple, 1 sliced, 2 tiled, 3 filled
    int fillMethod = 0;   // for filled: 0 horizontal, 1 vertical, 2..4 radial 90/180/360

    void SetFillAmount(float amount);
};

}  // namespace bd
