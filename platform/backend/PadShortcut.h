#pragma once
// Puts a button of the UI on a gamepad button of its own: Start on the pause button, North on the
// help button. The pad presses it whenever a player could tap it; the d-pad's focus passes over it,
// so that A on a play screen never pauses by surprise.
#include <string>

#include "platform/engine/Component.h"

namespace bd {

class PadShortcut : public Component {
public:
    std::string button = "Start";   // "Start", "North" or "West"
};

}  // namespace bd
