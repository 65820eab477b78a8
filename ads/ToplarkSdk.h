#pragma once
// The ad facade every screen asks for ads: by placement number, to hide or show the banner, or for
// the splash ad. One long-lived object, kept across scene loads; a duplicate in a later scene removes
// itself. Each placement rotates through its networks, may skip its first request of a run, and has a
// failover network for when the chosen one has nothing to show. While no facade exists, every
// request does nothing.
//
// Scene values: the placements (`adSequences`, networks as numbers: 0 EMPTY, 1 ADMOBINTERSTITIAL,
// 2 ORVANEINTERSTITIAL, 3 ADMOBREWARDEDVIDEO, 4 APPLOVIN, 5 CORVELADS), the banner size and position,
// the store, and the name of the cross-promotion template. Ad account values and the more-games page
// default to the app settings (admobBannerId, admobInterstitialId, admobRewardedId, corvelGameId,
// startAppApplicationId, applovinSdkKey, moreFunUrl); a scene may set its own.
#include <memory>
#include <string>
#include <vector>

#include "ads/AdMob.h"
#include "ads/AdSequence.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class CrossPromo;

class ToplarkSdk : public Script {
public:
    ToplarkSdk();
    static Ref<ToplarkSdk> instance;   // the facade of the running game; empty while there is none

    // The facade (found in the loaded scenes when the handle is empty), initialised; nullptr when none exists.
    static ToplarkSdk* Instance();

    std::string ProductName;
    std::string BundleID;
    AndroidStore StoreName = AndroidStore::Google;
    std::vector<AdSequence> adSequences;
    BannerSize admobBannerSize = BannerSize::SmartBanner;
    AdPosition admobBannerPosition = AdPosition::TopRight;
    std::string gpMoreFunURL;
    std::string gpAdmobBannerID;
    std::string gpAdmobInterstitialID;
    std::string gpAdmobRewardedID;
    std::string gpCorvelAdsID;
    std::string gpStartAppApplicationID;
    std::string gpApplovinSdkKey;
    std::string CrossPromo;   // the template the cross-promotion interstitial is made from
    std::unique_ptr<AdMob> adMob;

    void OnCreate() override;

    // Requests. They return at once; the caller never learns whether an ad was shown. A fault inside
    // (a placement without networks, a missing cross-promotion) is one error line, never the caller's.
    void ShowSequence(int sequenceId);
    bool showAdNetwork(AdNetwork currNetwork);
    void HideBanner();
    void ShowBanner();
    void initializeAdmobBanner();
    bool ShowAdmobRewardedVideo();
    bool ShowApplovin();
    bool ShowCorvelAd();
    bool isCorvelRewardedAvailable() { return true; }
    bool ShowCorvelRewardedAd();
    void MoreFun();
    void RateUs();
    void ShowSplashAd();
    void LogScreen(std::string title);
    void SetGenderAge(int gender, int age);

    // What the screens call: the same requests, doing nothing when no facade exists.
    static void RequestSequence(int sequenceId);
    static void RequestHideBanner();
    static void RequestShowBanner();
    static void RequestSplashAd();

    // For the tests and the driver: where a placement's rotation stands.
    int SequenceCount(int sequenceId) const { return adSequences.at(sequenceId).Count(); }
    Ref<bd::CrossPromo> CrossPromoScript() const { return crossPromo; }

private:
    void initialize();
    void initAdNetwork(AdNetwork network);
    void initializeAdmobInterstitial();
    void initializeAdmobRewardedVideo();
    void initializeApplovin();
    void initializeCorvelAds();
    bool ShowAdmobInterstitial();
    bool showOrvaneInterstitial();
    void ShowFailover(AdNetwork current, AdNetwork failOver);

    bool initialized = false;
    std::string moreFunURL, admobBannerID, admobInterstitialID, admobRewardedID, corvelAdsID, applovinSdkKey;
    bool initAdmobBanner = false, initAdmobInterstitial = false, initAdmobRewarded = false;
    Ref<bd::CrossPromo> crossPromo;
};

}  // namespace bd
