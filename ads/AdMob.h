#pragma once
// A thin wrapper over the mobile ads SDK: the banner, the interstitial, a second (house) interstitial
// slot and the shared rewarded video; it shows and hides them on request and logs the SDK's events.
// A plain object owned by the ad facade; it decides nothing about when ads appear.
#include <memory>
#include <string>

#include "platform/ads/MobileAds.h"

namespace bd {

class AdMob {
public:
    AdMob();

    std::shared_ptr<BannerView> bannerView;                // empty until RequestBanner
    std::shared_ptr<RewardBasedVideoAd> rewardBasedVideo;  // set by RequestRewardBasedVideo
    bool hideNative = false;

    void RequestBanner(const std::string& adID, AdSize adSize, AdPosition adPosition);
    void ShowAdmobBanner();
    void HideAdmobBanner();
    void RequestInterstitial(const std::string& adUnitId);
    bool ShowInterstitial();
    void RequestHouseInterstitial(const std::string& adUnitId);
    bool ShowHouseInterstitial();
    void RequestRewardBasedVideo(const std::string& adUnitId);
    // No native view exists in this game: accepted and without effect.
    void RequestNativeExpressAdView(const std::string& adID, AdPosition adPosition) {}
    void ShowAdmobNative() {}
    void HideAdmobNative() {}

    // SDK events; each writes one log line.
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const AdFailedToLoadEventArgs& args);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const AdFailedToLoadEventArgs& args);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded(const Reward& args);
    void HandleRewardBasedVideoLeftApplication();
    void HandleOnAdLoadedNative();

private:
    // A development build asks for the SDK's test unit of the format instead of the configured one.
    static std::string UnitFor(const std::string& configured, const char* testUnit);

    std::shared_ptr<InterstitialAd> interstitial;
    std::shared_ptr<InterstitialAd> houseInterstitial;
    // Test devices of the team; no request uses them.
    std::string note5, lgg2, s6, tab, lgg3, lgg3b;
    // Subscriptions end with the wrapper.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace bd
