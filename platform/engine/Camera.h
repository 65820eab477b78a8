#pragma once
// A view into the scene. The main camera is the one on an object tagged "MainCamera".
#include "platform/engine/Component.h"

namespace bd {

class World;

class Camera : public Component {
public:
    float fieldOfView = 60;   // vertical, degrees
    float near = 0.3f;        // clip planes, metres
    float far = 1000;

    bool IsMain() const;      // its object is tagged "MainCamera"
};

// The first enabled camera on an active object tagged "MainCamera", in creation order; nullptr if none.
Camera* MainCamera(World& world);

}  // namespace bd
