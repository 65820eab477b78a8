#pragma once
// The back key (Escape, a phone's back button) for a screen or a panel that has no back handling of
// its own: it presses `button` as a player would (only when a player could press it), or, with no
// button set, loads the scene named `scene`.
//
// Several can be up at once (a level's pause button and the pause panel above it): only the one
// enabled last acts, so a panel opened over a screen takes the key, and closing it hands the key back.
// One press is handled once: what a press opens or closes does not see the same press.
#include <string>

#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class World;

class BackKey : public Script {
public:
    Ref<Button> button;   // pressed by the back key; empty: load `scene`
    std::string scene;    // scene name loaded when no button is set

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    // The handler of `world` that the back key reaches now; nullptr when none is up. Main thread only.
    static BackKey* Top(const World& world);
    // Whether this frame's press belongs to one of these handlers (one is up, or one took it): a
    // screen's own back handling then leaves it alone, so one press never does two things.
    static bool Holds(const World& world);
};

}  // namespace bd
