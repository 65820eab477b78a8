/*
 * Starts the video service if needed, then shows one video at a time and reports a finished one to
 * the selection screen.
 */
#include "frontend/VideoReward.h"

#include "platform/ads/VideoAds.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/SceneObject.h"

namespace bd {

void VideoReward::OnFirstFrame() {
    if (CorvelAds::IsSupported() && !CorvelAds::IsInitialized()) CorvelAds::Initialize(AppSetting("corvelGameId"));
}

void VideoReward::Show() {
    if (showing_) return;
    showing_ = true;
    // The callback can outlive this component, so it holds a Ref and resolves it on arrival.
    Ref<VideoReward> self = this;
    CorvelAds::Show(placement, [self](ShowResult result) {
        VideoReward* v = self.Get();
        if (!v) return;   // the screen was left while the video played: nothing to pay into
        // Cleared for every result, so a skipped or failed video can be retried.
        v->showing_ = false;
        if (result == ShowResult::Finished && v->screen) v->screen->OnWatchVideoSuccessfulFunction();
    });
}

REGISTER_SCRIPT(VideoReward, BD_FIELDS(screen, placement), BD_METHODS(Show));

}  // namespace bd
