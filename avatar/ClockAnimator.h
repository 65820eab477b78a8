#pragma once
// Turns a wall clock's hands to the device's local time: smoothly (analog) or in whole units.
// The device clock runs in real time, so a paused game still shows the right time.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class ClockAnimator : public Script {
public:
    static constexpr float hoursToDegrees = 30, minutesToDegrees = 6, secondsToDegrees = 6;

    Ref<SceneObject> hours, minutes, seconds;   // the hands
    bool analog = false;

    void OnFrame() override;

private:
    // What each hand was last turned to: at many frames a millisecond a hand often stays put, and
    // turning it again would only make everything under it work out its pose anew.
    struct Shown {
        const SceneObject* hand = nullptr;
        double asked = 0;   // the time in degrees that gave `degrees`
        float degrees = 0;
        Quat rotation;
    };
    Shown shown_[3];
    void SetHand(SceneObject& hand, double degrees, Shown& shown);
};

}  // namespace bd
