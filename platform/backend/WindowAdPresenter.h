#pragma once
// Full-screen ads in the window: an interstitial stays until the player closes it; a rewarded video
// counts down its length and is completed when closed after the countdown, skipped when closed
// before. The window draws the presenter's current ad over everything and sends the close button and
// the back key here; while an ad shows, touches do not reach the game.
#include <vector>

#include "platform/ads/AdPresenter.h"
#include "platform/engine/RectTransform.h"

namespace bd {

class WindowAdPresenter : public AdPresenter {
public:
    void Show(const AdPresentation& ad, std::function<void(AdResult)> finished) override;
    bool IsShowing() const override { return showing_; }
    const AdPresentation* Current() const override { return showing_ ? &current_ : nullptr; }
    float CountdownLeft() const override;
    void Close() override;
    void Update(float unscaledDt) override;

    // Where the close button sits on a canvas of `canvasSize` (top right corner).
    static Rect CloseButton(Vec2 canvasSize);

private:
    bool showing_ = false;
    AdPresentation current_;
    float left_ = 0;
    std::function<void(AdResult)> finished_;
    // An ad replaced by a newer one ends at the next Update, never inside Show.
    std::vector<std::pair<std::function<void(AdResult)>, AdResult>> endedByReplace_;
};

}  // namespace bd
