#pragma once
// A screen area that turns the camera by dragging: the mouse held down on it, or a finger (a second
// one while the first is on the joystick). Each frame the drag since the last frame, in reference
// canvas units times `sensitivity`, is in `delta` and in the axes named below (0 when not dragged),
// for camera scripts to read.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bd {

class LookArea : public Component {
public:
    std::string horizontalAxis = "Mouse X";
    std::string verticalAxis = "Mouse Y";
    float sensitivity = 0.1f;
    Vec2 delta;          // this frame's drag, scaled
    bool held = false;

    // Window side: a drag of (dx, dy) canvas units since the last call, y up.
    void Drag(float dx, float dy);
    // Window side, once per frame before the scripts: the drag gathered since the last frame becomes
    // this frame's `delta` and axes.
    void Latch();
    void Release();
    void OnDisable() override;

private:
    Vec2 pending_;
};

}  // namespace bd
