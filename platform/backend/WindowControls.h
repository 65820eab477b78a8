#pragma once
// What the program drives the desktop window by, between frames. Only pure virtual members, so that
// the program needs nothing from the window module (which it loads when a window opens) to use one.
#include <string>

#include "platform/engine/Backend.h"

namespace bd {

class WindowControls : public Backend {
public:
    // Handles every waiting event: keys, pointers (buttons are clicked here), resize, F11, close.
    virtual void PumpEvents() = 0;
    virtual bool Minimised() const = 0;
    // Blocks, handling events, until the window is shown again or closed.
    virtual void WaitWhileMinimised() = 0;
    virtual const std::string& Notes() const = 0;   // what is off and why (no sound, no font), for the log
};

}  // namespace bd
