#pragma once
// A light source; the enabled flag is the component's.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bd {

class Light : public Component {
public:
    int type = 0;       // 0 directional (along the object's forward), 1 point
    Color color = Color::White();
    float intensity = 1;
    float range = 10;   // point lights: metres
};

}  // namespace bd
