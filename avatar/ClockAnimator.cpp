#include "avatar/ClockAnimator.h"

#include <cmath>
#include <cstring>

#include "platform/clock/Clock.h"
#include "platform/engine/SceneObject.h"

namespace bd {

// A hand turned about its local z axis. The total is not wrapped by the clock's arithmetic (the hour
// hand goes up to 720 degrees); whole turns are dropped here, in double, only so that the seconds
// hand's large totals keep their precision in the float rotation. The direction a positive angle
// turns is the clock model's business.
void ClockAnimator::SetHand(SceneObject& hand, double degrees, Shown& shown) {
    // Unchanged since the last turn, by this clock and by anyone else: nothing to do. The same time
    // read again (the clock reads milliseconds, a frame takes less) skips the remainder, which costs
    // more than the rest of the check for hours' worth of degrees.
    const Quat now = hand.LocalRotation();
    const bool untouched = shown.hand == &hand && std::memcmp(&now, &shown.rotation, sizeof now) == 0;
    if (untouched && shown.asked == degrees) return;
    const float angle = static_cast<float>(std::fmod(degrees, 360.0));
    if (untouched && shown.degrees == angle) {
        shown.asked = degrees;
        return;
    }
    hand.SetLocalRotation(Quat::Euler(0, 0, angle));
    shown = {&hand, degrees, angle, hand.LocalRotation()};
}

void ClockAnimator::OnFrame() {
    LocalDateTime now = DeviceClock::Now();
    double h, m, s;
    if (analog) {
        double sinceMidnight = now.hour * 3600.0 + now.minute * 60.0 + now.second + now.millisecond / 1000.0;
        h = sinceMidnight / 3600.0;
        m = sinceMidnight / 60.0;
        s = sinceMidnight;
    } else {
        h = now.hour;
        m = now.minute;
        s = now.second;
    }
    SetHand(*hours, h * hoursToDegrees, shown_[0]);
    SetHand(*minutes, m * minutesToDegrees, shown_[1]);
    SetHand(*seconds, s * secondsToDegrees, shown_[2]);
}

REGISTER_SCRIPT(ClockAnimator, BD_FIELDS(hours, minutes, seconds, analog), BD_METHODS())

}  // namespace bd
