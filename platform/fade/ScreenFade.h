#pragma once
// A full-screen black overlay that scripts fade over a number of seconds. `alpha` is how dark the
// screen is: 0 clear, 1 black.
//   FadeIn(s)   the overlay comes in: the screen darkens to black over s seconds
//   FadeOut(s)  the overlay goes out: the screen clears over s seconds
// Requests queue and play one after the other from the alpha reached, so FadeIn(1) followed at once
// by FadeOut(1) darkens over one second and clears over the next: a two-second dip to black.
// Fades run on unscaled time, so a pause or a completed level (time scale 0) never freezes a fade
// halfway. A screen left dark with nothing queued clears by itself after `holdSeconds`, so no
// sequence of requests can leave the game black for good.
#include <deque>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bd {

class World;

class ScreenFade final : public Component {
public:
    float alpha = 0;            // 0 clear .. 1 black; what the backend draws and the driver reads
    Color color = Color{0, 0, 0, 1};
    float holdSeconds = 1.0f;   // how long a dark screen waits for a fade out before clearing itself
    bool fading = false;        // a fade is running or queued

    void FadeIn(float seconds);
    void FadeOut(float seconds);

    // The scene's active fade overlay, or nullptr when it has none.
    static ScreenFade* Of(World& world);
    // What the level scripts call: a scene without a fade overlay just skips the fade.
    static void RequestFadeIn(World& world, float seconds);
    static void RequestFadeOut(World& world, float seconds);

    void OnFrame() override;
    void OnDisable() override;   // a hidden overlay forgets its fades and clears

private:
    struct Segment {
        float target;     // alpha at the end
        float seconds;
    };
    void Queue(float target, float seconds);
    std::deque<Segment> queue_;
    float from_ = 0;      // alpha when the running segment started
    float elapsed_ = 0;   // seconds into the running segment
    float dark_ = 0;      // seconds spent fully dark with nothing queued
};

}  // namespace bd
// interface ready
