#pragma once
// Shows the selection screens' rewarded video on the video service and pays the screen's reward
// (OnWatchVideoSuccessfulFunction) for a video watched to its end: once per video, nothing for a
// skipped or failed one, nothing when the screen is gone by the time the video ends.
#include <string>

#include "frontend/truckSelection.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class VideoReward : public Script {
public:
    Ref<truckSelection> screen;
    std::string placement = "rewardedVideo";

    void OnFirstFrame() override;   // starts the video service when no earlier screen has
    void Show();                    // a second press while a video is up shows nothing more

private:
    bool showing_ = false;
};

}  // namespace bd
