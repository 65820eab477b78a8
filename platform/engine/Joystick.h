#pragma once
// The on-screen stick of the play screens (bottom left). Dragging it, by mouse or by touch, writes
// the input axes the avatar and the car read; letting go hands the axes back to the keys. The
// window moves it from the pointer, the driver's `joystick X Y` moves it as a finger would.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bd {

class Joystick : public Component {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    float deadZone = 0.1f;     // a deflection shorter than this writes 0 (a resting thumb)
    Vec2 value;                // the stick's deflection, inside the unit circle; (0, 0) when let go
    bool held = false;         // a finger (or the mouse) is on the stick

    // The finger at deflection (x, y), each -1..1 from the centre; a longer vector is cut to length 1.
    void Move(float x, float y);
    // Lets go: the stick centres and the axes are the keys' again.
    void Release();
    void OnDisable() override;   // a hidden stick lets go, so the avatar never walks on by itself
};

}  // namespace bd
