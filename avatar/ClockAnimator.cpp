#include "avatar/ClockAnimator.h"

#include <cmath>

#include "platform/clock/Clock.h"
#include "platform/engine/SceneObject.h"

namespace bd {

namespace {
// A hand turned about its local z axis. The total is not wrapped by the clock's arithmetic (the hour
// hand goes up to 720 degrees); whole turns are dropped here, in double, only so that the seconds
// hand's large totals keep their precision in the float rotation. The direction a positive angle
// turns is the clock model's business.
void SetHand(SceneObject& hand, double degrees) {
    hand.SetLocalRotation(Quat::Euler(0, 0, static_cast<float>(std::fmod(degrees, 360.0))));
}
}  // namespace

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
    SetHand(*hours, h * hoursToDegrees);
    SetHand(*minutes, m * minutesToDegrees);
    SetHand(*seconds, s * secondsToDegrees);
}

REGISTER_SCRIPT(ClockAnimator, BD_FIELDS(hours, minutes, seconds, analog), BD_METHODS())

}  // namespace bd
