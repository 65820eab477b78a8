#pragma once
// A wheel decoration. It sets, rather than adds to, its x angle each frame, so what shows is a tilt
// that depends on the frame time (about -8.3 degrees at 60 frames per second), not a spin.
#include "platform/engine/Component.h"

namespace bd {

class RotateWheel : public Script {
public:
    float speed = 500;

    void OnFrame() override;
};

}  // namespace bd
