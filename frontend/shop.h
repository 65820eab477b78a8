#pragma once
// The outfit shop: the red outfit is always there, the blue one is tied to rewarded videos. "mom"
// holds the choice (1 blue, 0 red); "AdsCount" the videos still to watch, shown on the screen.
#include <string>
#include <vector>

#include "platform/ads/VideoAds.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Text.h"

namespace bd {

class shop : public Script {
public:
    std::vector<Ref<SceneObject>> mom;   // displays of the first and the second outfit
    std::vector<Ref<Button>> button;     // the two outfit buttons
    Ref<SceneObject> loading1;           // loading panel behind play
    Ref<SceneObject> loading2;           // loading panel behind levels
    Ref<SceneObject> WatchAdsBtn;
    Ref<Text> AdsCountText;
    Ref<SceneObject> Mom1, Mom2;         // only Mom2's own active flag is read
    Ref<SceneObject> Nextbtn;

    void OnFirstFrame() override;
    void OnFrame() override;

    void bluemom();
    void redmom();
    void play();     // stores the red outfit unless the blue one is on show with videos left
    void levels();
    void WatchAds();

    // Listener-shaped operations for the video service's events. Only the finish counts: a
    // Finished video lowers "AdsCount" by one, whatever the placement.
    void OnCorvelAdsReady(const std::string& placementId);
    void OnCorvelAdsDidStart(const std::string& placementId);
    void OnCorvelAdsDidError(const std::string& message);
    void OnCorvelAdsDidFinish(const std::string& placementId, ShowResult showResult);

    // Read-only, for tools: 1 while the second outfit is on show with videos still to watch.
    int outfitOnShow() const { return currentMom; }

private:
    void ShowRewardedVideo();
    std::string gameId = AppSetting("corvelGameId");   // the service's 7-digit id of this app
    std::string myPlacementId = "rewardedVideo";
    bool testMode = false;
    int currentMom = 0;   // 1 while the second outfit is on show and videos remain
};

}  // namespace bd
