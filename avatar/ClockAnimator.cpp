#include "avatar/ClockAnimator.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/clock/Clock.h"
#include "platform/engine/SceneObject.h"

namespace bd {

// A hand turned about its local z axis. The total is not wrapped by the clock's arithmetic (the hour
// hand goes up to 720 degrees); whole turns are dropped here, in double, only so that the seconds
// hand's large totals keep their precision in the float rotation. The direction a positive angle
// turns is the clock model's business.
void ClockAnimator::SetHand(SceneObject& hand, double degrees, Shown& shown) {
    // The total of the last turn, bit for bit, has the same remainder: most frames, at many frames a
    // millisecond, it is not worked out again.
    const bool sameTotal = shown.hand == &hand && std::bit_cast<uint64_t>(shown.total) == std::bit_cast<uint64_t>(degrees);
    const float angle = sameTotal ? shown.degrees : static_cast<float>(std::fmod(degrees, 360.0));
    // Unchanged since the last turn, by this clock and by anyone else: nothing to do.
    const Quat now = hand.LocalRotation();
    if (shown.hand == &hand && shown.degrees == angle && std::memcmp(&now, &shown.rotation, sizeof now) == 0) {
        if (std::bit_cast<uint32_t>(angle) == std::bit_cast<uint32_t>(shown.degrees)) shown.total = degrees;
        return;
    }
    hand.SetLocalRotation(Quat::Euler(0, 0, angle));
    shown = {&hand, angle, hand.LocalRotation(), degrees};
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
