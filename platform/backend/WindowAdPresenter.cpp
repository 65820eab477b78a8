/*
 * Holds the ad on show, its countdown and its callback. Close reports the result at once, while
 * the result of an ad replaced in Show is queued until Update.
 */
#include "platform/backend/WindowAdPresenter.h"

#include <algorithm>

namespace bd {

void WindowAdPresenter::Show(const AdPresentation& ad, std::function<void(AdResult)> finished) {
    if (showing_ && finished_) {
        bool video = current_.format == AdFormat::RewardedVideo;
        // The result is settled now, because left_ is about to be overwritten for the new ad.
        endedByReplace_.push_back({std::move(finished_), video ? (left_ > 0 ? AdResult::Skipped : AdResult::Completed)
                                                               : AdResult::Closed});
    }
    current_ = ad;
    finished_ = std::move(finished);
    left_ = ad.format == AdFormat::RewardedVideo ? std::max(0.0f, ad.videoSeconds) : 0;
    showing_ = true;
}

float WindowAdPresenter::CountdownLeft() const { return showing_ ? left_ : 0; }

void WindowAdPresenter::Close() {
    if (!showing_) return;
    AdResult r = current_.format != AdFormat::RewardedVideo ? AdResult::Closed
                 : left_ > 0                                 ? AdResult::Skipped
                                                             : AdResult::Completed;
    // State is cleared before the callback runs, so the callback can show another ad without it
    // being wiped here.
    showing_ = false;
    auto f = std::move(finished_);
    finished_ = nullptr;
    if (f) f(r);
}

void WindowAdPresenter::Update(float unscaledDt) {
    // The queue is moved out first: a callback that calls Show may add to it during the loop.
    auto ended = std::move(endedByReplace_);
    endedByReplace_.clear();
    for (auto& [f, r] : ended) f(r);
    if (showing_ && left_ > 0) left_ = std::max(0.0f, left_ - unscaledDt);
}

// The canvas has y up, so this leaves a 24 unit margin: 1280 x 720 puts the button at x 1184 to
// 1256, y 624 to 696.
Rect WindowAdPresenter::CloseButton(Vec2 canvasSize) { return {canvasSize.x - 96, canvasSize.y - 96, 72, 72}; }

}  // namespace bd
