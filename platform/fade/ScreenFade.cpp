#include "platform/fade/ScreenFade.h"

#include <algorithm>

#include "platform/engine/Registry.h"
#include "platform/engine/World.h"

namespace bd {

void ScreenFade::FadeIn(float seconds) { Queue(1, seconds); }
void ScreenFade::FadeOut(float seconds) { Queue(0, seconds); }

void ScreenFade::Queue(float target, float seconds) {
    if (queue_.empty()) {
        from_ = alpha;
        elapsed_ = 0;
    }
    queue_.push_back(Segment{target, std::max(seconds, 0.0f)});
    fading = true;
    dark_ = 0;
}

ScreenFade* ScreenFade::Of(World& world) { return world.FindObjectOfType<ScreenFade>(); }

void ScreenFade::RequestFadeIn(World& world, float seconds) {
    if (ScreenFade* fade = Of(world)) fade->FadeIn(seconds);
}

void ScreenFade::RequestFadeOut(World& world, float seconds) {
    if (ScreenFade* fade = Of(world)) fade->FadeOut(seconds);
}

void ScreenFade::OnFrame() {
    float dt = GetWorld().UnscaledDeltaTime();
    while (!queue_.empty() && dt >= 0) {
        Segment& s = queue_.front();
        float left = s.seconds - elapsed_;
        if (dt < left) {
            elapsed_ += dt;
            alpha = from_ + (s.target - from_) * (elapsed_ / s.seconds);
            return;
        }
        // This segment ends within the frame; the rest of the frame goes to the next one.
        dt -= left;
        alpha = s.target;
        queue_.pop_front();
        from_ = alpha;
        elapsed_ = 0;
    }
    fading = !queue_.empty();
    if (alpha <= 0) {
        alpha = 0;
        dark_ = 0;
        return;
    }
    // Dark with nothing queued: wait for a fade out a little, then clear over the same time.
    dark_ += GetWorld().UnscaledDeltaTime();
    if (dark_ >= holdSeconds) Queue(0, holdSeconds);
}

void ScreenFade::OnDisable() {
    queue_.clear();
    alpha = 0;
    fading = false;
    dark_ = 0;
}

REGISTER_COMPONENT(ScreenFade, BD_FIELDS(alpha, color, holdSeconds, fading), BD_METHODS(FadeIn, FadeOut));

}  // namespace bd
