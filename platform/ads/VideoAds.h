#pragma once
// The Corvel video-ad service stand-in: initialise with a game id, placements that become ready
// after the seeded fill of the "Corvel" network (see AdStandIns.h), and shows that end Failed,
// Skipped or Finished. Ready placements after initialising: the app setting "corvelPlacements"
// (comma separated), by default "video,rewardedVideo"; a shown placement loads its next ad.
#include <functional>
#include <string>

#include "platform/ads/MobileAds.h"

namespace bd {

enum class ShowResult { Failed, Skipped, Finished };
const char* ShowResultName(ShowResult r);   // "Failed", "Skipped", "Finished"

namespace CorvelAds {

// Supported unless the app setting "corvelSupported" is "false".
bool IsSupported();
bool IsInitialized();
void Initialize(const std::string& gameId, bool testMode = false);
bool IsReady(const std::string& placement);
// Shows a ready placement full screen; `finished` gets the result (Failed at once-ish when the
// placement was not ready), and so does every subscriber of OnFinish.
void Show(const std::string& placement, std::function<void(ShowResult)> finished = {});
// Every show's end, for whoever listens (placement, result).
AdEvent<const std::string&, ShowResult>& OnFinish();

}  // namespace CorvelAds

}  // namespace bd
