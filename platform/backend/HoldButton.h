#pragma once
// An on-screen control that is held rather than clicked: the car's pedals and steering arrows. While
// the mouse or a finger holds it, it writes `value` to `axis` (say "Vertical" 1 for the gas pedal,
// -1 for the brake); letting go clears the axis. `onDown` and `onUp` run the content's wiring at the
// press and at the release (the bike mode's value hub).
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace bd {

class HoldButton : public Component {
public:
    std::string axis;     // empty: writes no axis
    float value = 1;
    bool interactable = true;
    bool held = false;
    std::vector<Call> onDown, onUp;

    void Hold();       // does nothing while not interactable or already held
    void Release();    // does nothing unless held
    void OnDisable() override;   // a hidden pedal lets go
};

}  // namespace bd
