/*
 * Holds one SDK object per ad format and passes requests and show calls through to it. A request
 * picks the unit through UnitFor, creates the banner or interstitial or takes the shared rewarded
 * video, then starts loading. Showing is a separate, later call, so a format has to be requested
 * before it can appear. Banner and rewarded-video events come back through lambdas bound to life_
 * and end in a log line; the two interstitial slots subscribe to nothing and are polled with
 * IsLoaded instead.
 */
#include "ads/AdMob.h"

#include <sstream>

#include "platform/engine/World.h"

namespace bd {

AdMob::AdMob()
    : note5("5f2a9c1d7e3b48a6c0d94e1b2a7f3c58"),
      lgg2("a03e7d91c4b25f8e6d1a0c9b3e7f2d46"),
      s6("e19b4c7a2d5f80e3b6a1c4d7f9e2b058"),
      tab("7c2e9f1a4b6d3e8c0a5f7b2d9e1c4a63"),
      lgg3("3b8d1e6f9a2c5b7e0d4a8c1f6e3b9d27"),
      lgg3b("d6a4f2c8e1b9370d5c2a6e8f1b4d7c93e") {}

// Needs a current World, and is evaluated at each request rather than once at startup. In a
// development build RequestInterstitial("x") therefore loads TestUnits::kInterstitial, and in
// other builds it loads "x".
std::string AdMob::UnitFor(const std::string& configured, const char* testUnit) {
    return World::Current().GetDevice().developmentBuild ? testUnit : configured;
}

// Each call builds a new view and drops this object's hold on the earlier one, so a changed size
// or position takes effect through a new request.
void AdMob::RequestBanner(const std::string& adID, AdSize adSize, AdPosition adPosition) {
    std::string unit = UnitFor(adID, TestUnits::kBanner);
    bannerView = std::make_shared<BannerView>(unit, adSize, adPosition);
    AdRequest request;
    // The handlers are attached before LoadAd so that no event of this load can arrive unheard.
    // The lambdas capture this, which is why each subscription is tied to life_.
    bannerView->OnAdLoaded.Subscribe(life_, [this] { HandleOnAdLoaded(); });
    bannerView->OnAdFailedToLoad.Subscribe(life_, [this](const AdFailedToLoadEventArgs& a) { HandleOnAdFailedToLoad(a); });
    bannerView->OnAdOpening.Subscribe(life_, [this] { HandleOnAdOpened(); });
    bannerView->OnAdClosed.Subscribe(life_, [this] { HandleOnAdClosed(); });
    bannerView->OnAdLeavingApplication.Subscribe(life_, [this] { HandleOnAdLeavingApplication(); });
    bannerView->LoadAd(request);
}

// Show and hide use bannerView directly, so RequestBanner must have run before either is called.
void AdMob::ShowAdmobBanner() { bannerView->Show(); }
void AdMob::HideAdmobBanner() { bannerView->Hide(); }

void AdMob::RequestInterstitial(const std::string& adUnitId) {
    interstitial = std::make_shared<InterstitialAd>(UnitFor(adUnitId, TestUnits::kInterstitial));
    interstitial->LoadAd(AdRequest{});
}

// False means that nothing was requested or that the load has not finished, and the caller can
// then try another network. Showing does not request a replacement; the next ad needs a new
// RequestInterstitial.
bool AdMob::ShowInterstitial() {
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        return true;
    }
    return false;
}

// Has its own slot, so a house ad can be loading or ready while the regular interstitial is in
// use, and neither request disturbs the other.
void AdMob::RequestHouseInterstitial(const std::string& adUnitId) {
    houseInterstitial = std::make_shared<InterstitialAd>(UnitFor(adUnitId, TestUnits::kInterstitial));
    houseInterstitial->LoadAd(AdRequest{});
}

bool AdMob::ShowHouseInterstitial() {
    if (houseInterstitial && houseInterstitial->IsLoaded()) {
        houseInterstitial->Show();
        return true;
    }
    return false;
}

void AdMob::RequestRewardBasedVideo(const std::string& adUnitId) {
    std::string unit = UnitFor(adUnitId, TestUnits::kRewardedVideo);
    // The rewarded video is one SDK-wide object, so this pointer shares its ownership instead of
    // creating a new one as the other formats do. That is also why the unit is passed to LoadAd
    // and not to a constructor.
    rewardBasedVideo = RewardBasedVideoAd::Instance().shared_from_this();
    // Subscribed again on every request, so n requests deliver each event n times.
    rewardBasedVideo->OnAdLoaded.Subscribe(life_, [this] { HandleRewardBasedVideoLoaded(); });
    rewardBasedVideo->OnAdFailedToLoad.Subscribe(life_, [this](const AdFailedToLoadEventArgs& a) { HandleRewardBasedVideoFailedToLoad(a); });
    rewardBasedVideo->OnAdOpening.Subscribe(life_, [this] { HandleRewardBasedVideoOpened(); });
    rewardBasedVideo->OnAdStarted.Subscribe(life_, [this] { HandleRewardBasedVideoStarted(); });
    rewardBasedVideo->OnAdRewarded.Subscribe(life_, [this](const Reward& r) { HandleRewardBasedVideoRewarded(r); });
    rewardBasedVideo->OnAdClosed.Subscribe(life_, [this] { HandleRewardBasedVideoClosed(); });
    rewardBasedVideo->OnAdLeavingApplication.Subscribe(life_, [this] { HandleRewardBasedVideoLeftApplication(); });
    rewardBasedVideo->LoadAd(AdRequest{}, unit);
}

void AdMob::HandleOnAdLoaded() { Log("OnAdLoaded event received."); }
void AdMob::HandleOnAdLoadedNative() { Log("OnAdLoaded event received."); }
void AdMob::HandleOnAdFailedToLoad(const AdFailedToLoadEventArgs& args) {
    Log("Interstitial Failed to load: " + args.Message);
}
void AdMob::HandleOnAdOpened() { Log("HandleAdOpened event received"); }
void AdMob::HandleOnAdClosed() { Log("HandleAdClosed event received"); }
void AdMob::HandleOnAdLeavingApplication() { Log("HandleAdLeftApplication event received"); }
void AdMob::HandleRewardBasedVideoLoaded() { Log("HandleRewardBasedVideoLoaded event received"); }
void AdMob::HandleRewardBasedVideoFailedToLoad(const AdFailedToLoadEventArgs& args) {
    Log("HandleRewardBasedVideoFailedToLoad event received with message: " + args.Message);
}
void AdMob::HandleRewardBasedVideoOpened() { Log("HandleRewardBasedVideoOpened event received"); }
void AdMob::HandleRewardBasedVideoStarted() { Log("HandleRewardBasedVideoStarted event received"); }
void AdMob::HandleRewardBasedVideoClosed() { Log("HandleRewardBasedVideoClosed event received"); }
void AdMob::HandleRewardBasedVideoRewarded(const Reward& args) {
    // A stream writes 2.5 as "2.5", where std::to_string on a floating value would give
    // "2.500000".
    std::ostringstream amount;
    amount << args.Amount;   // a decimal number: "1", "2.5"
    Log("HandleRewardBasedVideoRewarded event received for " + amount.str() + " " + args.Type);
}
void AdMob::HandleRewardBasedVideoLeftApplication() { Log("HandleRewardBasedVideoLeftApplication event received"); }

}  // namespace bd
