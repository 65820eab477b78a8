/*
 * Starts the ad networks that the placements name and turns each request into a choice of network,
 * a try and, if that fails, a failover. Instance() and OnCreate() both lead to initialize(),
 * whichever comes first, and its flag makes the second call harmless. ShowSequence() picks the
 * network at the placement's count, moves the count on and calls showAdNetwork(), whose false
 * result leads to ShowFailover(). The static requests at the end reach the same methods through
 * Instance(). The shared state is the instance handle, the start flags and each placement's count.
 */
#include "ads/ToplarkSdk.h"

#include <limits>

#include "ads/CrossPromo.h"
#include "platform/ads/AppLovin.h"
#include "platform/ads/StartApp.h"
#include "platform/ads/VideoAds.h"
#include "platform/analytics/Analytics.h"
#include "platform/clock/Clock.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

Ref<ToplarkSdk> ToplarkSdk::instance;

namespace {

// The StartApp layer reads its application id from the facade.
[[maybe_unused]] const bool startAppConfigured = [] {
    // Asking for the id goes through Instance(), so it can also find and initialise the facade.
    // The id is read from the public field at that moment; initialize() keeps no private copy of
    // it.
    StartApp::SetConfigurationSource([]() -> std::string {
        ToplarkSdk* sdk = ToplarkSdk::Instance();
        return sdk ? sdk->gpStartAppApplicationID : "";
    });
    return true;
}();

// An empty setting counts as not set and gives the fallback.
std::string SettingOr(const char* key, const char* fallback) {
    const std::string& v = AppSetting(key);
    return v.empty() ? fallback : v;
}

}  // namespace

// These are starting values only. The fields are registered below, and the private copies are
// taken later in initialize(), so a value the scene sets before then is the one used.
ToplarkSdk::ToplarkSdk()
    : gpMoreFunURL(AppSetting("moreFunUrl")),
      gpAdmobBannerID(AppSetting("admobBannerId")),
      gpAdmobInterstitialID(AppSetting("admobInterstitialId")),
      gpAdmobRewardedID(AppSetting("admobRewardedId")),
      gpCorvelAdsID(AppSetting("corvelGameId")),
      gpStartAppApplicationID(AppSetting("startAppApplicationId")),
      gpApplovinSdkKey(AppSetting("applovinSdkKey")),
      adMob(std::make_unique<AdMob>()) {}

// An empty handle is filled from the current world, so a request can come before the facade's own
// OnCreate(). The facade is then kept across loads and initialised here, and OnCreate() later
// finds the handle already pointing at itself.
ToplarkSdk* ToplarkSdk::Instance() {
    if (!instance) {
        if (World* w = World::CurrentOrNull()) {
            if (ToplarkSdk* found = w->FindObjectOfType<ToplarkSdk>()) {
                instance = found;
                w->KeepAcrossLoads(found->Object());
            }
        }
    }
    ToplarkSdk* sdk = instance.Get();
    if (sdk) sdk->initialize();
    return sdk;
}

void ToplarkSdk::OnCreate() {
    Device& device = GetWorld().GetDevice();
    device.sleepTimeout = -1;   // never sleep
    BundleID = device.bundleIdentifier;
    ProductName = device.productName;
    // Three cases: with an empty handle this object becomes the facade; with another object in the
    // handle this one is destroyed; with this object already there, because Instance() found it
    // first, nothing is left to do.
    if (!instance) {
        instance = this;
        initialize();
        GetWorld().KeepAcrossLoads(Object());
    } else if (instance.Get() != this) {
        GetWorld().Destroy(Object());   // a duplicate placed in a later scene removes itself
    }
}

// Runs its body once. The ids are copied here, so changing a gp field afterwards has no effect on
// the networks that use the copies.
void ToplarkSdk::initialize() {
    if (initialized) return;
    admobBannerID = gpAdmobBannerID;
    admobInterstitialID = gpAdmobInterstitialID;
    admobRewardedID = gpAdmobRewardedID;
    corvelAdsID = gpCorvelAdsID;
    moreFunURL = gpMoreFunURL;
    applovinSdkKey = gpApplovinSdkKey;

    // The interstitial lives under the facade, so it survives scene loads with it.
    // A missing template is one error line; the networks still start.
    GetWorld().Guard(this, "initialize", [&] {
        if (SceneObject* copy = GetWorld().Instantiate(CrossPromo)) {
            copy->SetPosition(Vec3{});
            copy->SetRotation(Quat{});
            copy->SetParent(&Object(), true);
            // The bd:: is needed because the string member CrossPromo hides the class of the same
            // name inside this class.
            crossPromo = copy->GetComponentInChildren<bd::CrossPromo>(true);
        }
    });
    initializeAdmobBanner();
    // Networks may repeat across placements and as failovers. ADMOBINTERSTITIAL in three
    // placements still makes one request here, because its start flag is set after the first.
    for (AdSequence& p : adSequences) {
        for (AdNetwork n : p.adSequence) initAdNetwork(n);
        initAdNetwork(p.failOver);
    }
    initialized = true;
}

void ToplarkSdk::initializeAdmobBanner() {
    if (initAdmobBanner) return;
    int size = static_cast<int>(admobBannerSize);
    // The number is cast from one enum to the other, so the two must agree on 0 to 4. A size
    // outside that range requests no banner, yet the flag below is still set and later calls do
    // not try again.
    if (size >= 0 && size <= 4) adMob->RequestBanner(admobBannerID, static_cast<AdSize>(size), admobBannerPosition);
    initAdmobBanner = true;
}

void ToplarkSdk::initAdNetwork(AdNetwork network) {
    switch (network) {
        case AdNetwork::ADMOBINTERSTITIAL: initializeAdmobInterstitial(); break;
        case AdNetwork::ADMOBREWARDEDVIDEO: initializeAdmobRewardedVideo(); break;
        case AdNetwork::APPLOVIN: initializeApplovin(); break;
        case AdNetwork::CORVELADS: initializeCorvelAds(); break;
        default: break;   // EMPTY and the cross-promotion need no start
    }
}

void ToplarkSdk::initializeAdmobInterstitial() {
    if (initAdmobInterstitial) return;
    adMob->RequestInterstitial(admobInterstitialID);
    initAdmobInterstitial = true;
}

void ToplarkSdk::initializeAdmobRewardedVideo() {
    if (initAdmobRewarded) return;
    adMob->RequestRewardBasedVideo(admobRewardedID);
    initAdmobRewarded = true;
}

// No once-flag: every APPLOVIN of the placements sets the key and initialises again.
void ToplarkSdk::initializeApplovin() {
    AppLovin::SetSdkKey(applovinSdkKey);
    AppLovin::InitializeSdk();
}

void ToplarkSdk::initializeCorvelAds() {
    // Asks the network itself whether it has started instead of keeping a flag here, so repeated
    // entries in the placements start it once it is supported and not yet initialised.
    if (CorvelAds::IsSupported() && !CorvelAds::IsInitialized()) CorvelAds::Initialize(corvelAdsID);
}

void ToplarkSdk::ShowSequence(int sequenceId) {
    // An unknown placement number is ignored without a log line. The cast to int keeps the
    // comparison signed.
    if (sequenceId < 0 || sequenceId >= static_cast<int>(adSequences.size())) return;
    GetWorld().Guard(this, "ShowSequence", [&] {
        AdSequence& p = adSequences[sequenceId];
        // at() throws when the placement has no networks, which stops the request before the
        // modulo below could divide by zero. Guard turns that into the error line.
        AdNetwork current = p.adSequence.at(p.Count());
        // Returning here leaves the count where it is, so a skipped request does not use up a
        // network's turn.
        if (p.skipFirst && p.IsFirst()) return;
        // The count moves on before the ad is tried, so a failed network also loses its turn. With
        // three networks and a count of 2, the third is tried and the count becomes (2 + 1) % 3 =
        // 0. The line logged next is this new count, not the one just used.
        p.SetCount((p.Count() + 1) % static_cast<int>(p.adSequence.size()));
        GetWorld().Log(std::to_string(p.Count()));
        GetWorld().Log(AdNetworkName(current));
        if (!showAdNetwork(current)) ShowFailover(current, p.failOver);
    });
}

bool ToplarkSdk::showAdNetwork(AdNetwork currNetwork) {
    switch (currNetwork) {
        case AdNetwork::ADMOBINTERSTITIAL: return ShowAdmobInterstitial();
        case AdNetwork::ORVANEINTERSTITIAL: return showOrvaneInterstitial();
        case AdNetwork::ADMOBREWARDEDVIDEO: return ShowAdmobRewardedVideo();
        case AdNetwork::APPLOVIN: return ShowApplovin();
        case AdNetwork::CORVELADS: return ShowCorvelAd();
        // EMPTY ends up here and counts as shown, so an empty slot in a rotation shows nothing and
        // does not start the failover.
        default: return true;
    }
}

bool ToplarkSdk::ShowAdmobInterstitial() {
    bool shown = adMob->ShowInterstitial();
    // The next interstitial is requested whether or not one was shown. The result was taken before
    // this, so it speaks of the current request only.
    adMob->RequestInterstitial(admobInterstitialID);
    return shown;
}

bool ToplarkSdk::showOrvaneInterstitial() {
    // Counted as shown whatever happens; a facade without its interstitial writes one error line.
    GetWorld().Guard(this, "showOrvaneInterstitial", [&] { crossPromo->showTessikAds(); });
    return true;
}

bool ToplarkSdk::ShowAdmobRewardedVideo() {
    bool shown = false;
    // The count in the settings goes down only when a loaded video is shown; a miss leaves it
    // alone and returns false.
    if (adMob->rewardBasedVideo && adMob->rewardBasedVideo->IsLoaded()) {
        adMob->rewardBasedVideo->Show();
        SettingsStore& s = GetWorld().Settings();
        // Below zero as the shop's count may go, but it stops at the minimum instead of wrapping.
        int count = s.GetInt("AdsCount", 0);
        if (count > std::numeric_limits<int>::min()) s.SetInt("AdsCount", count - 1);
        shown = true;
    }
    adMob->RequestRewardBasedVideo(admobRewardedID);
    return shown;
}

bool ToplarkSdk::ShowApplovin() {
    AppLovin::PreloadInterstitial();
    bool shown = false;
    if (AppLovin::HasPreloadedInterstitial()) {
        AppLovin::ShowInterstitial();
        shown = true;
    }
    // Preloads again for the next request, also when nothing was ready this time.
    AppLovin::PreloadInterstitial();
    return shown;
}

bool ToplarkSdk::ShowCorvelAd() {
    bool shown = false;
    if (CorvelAds::IsReady("video")) {
        CorvelAds::Show("video");
        shown = true;
    }
    GetWorld().Log("Please use admob mediation");
    return shown;
}

bool ToplarkSdk::ShowCorvelRewardedAd() {
    GetWorld().Log("Please use admob mediation");
    return true;
}

void ToplarkSdk::ShowFailover(AdNetwork current, AdNetwork failOver) {
    GetWorld().Log("Failed: " + AdNetworkName(current));
    // A failover equal to the network that just failed is not tried; the failure line is then all
    // that happens.
    if (failOver == current) return;
    showAdNetwork(failOver);
    bool r = showAdNetwork(failOver);
    GetWorld().Log(std::string("fail over result ") + (r ? "True" : "False"));
    if (!r) showAdNetwork(failOver);
}

void ToplarkSdk::HideBanner() {
    if (adMob && adMob->bannerView) adMob->HideAdmobBanner();
}

void ToplarkSdk::ShowBanner() {
    if (adMob && adMob->bannerView) {
        initializeAdmobBanner();
        adMob->ShowAdmobBanner();
    }
}

void ToplarkSdk::MoreFun() {
    // For other stores the request does nothing.
    if (StoreName == AndroidStore::Google || StoreName == AndroidStore::Amazon) GetWorld().GetDevice().OpenUrl(moreFunURL);
}

// Appends the store's path and the bundle identifier to the prefix. The path begins with a slash,
// so a configured prefix should not end with one.
void ToplarkSdk::RateUs() {
    const std::string& bundle = GetWorld().GetDevice().bundleIdentifier;
    if (StoreName == AndroidStore::Google)
        GetWorld().GetDevice().OpenUrl(SettingOr("googlePlayPrefix", "https://play.google.com") + "/store/apps/details?id=" + bundle);
    else if (StoreName == AndroidStore::Amazon)
        GetWorld().GetDevice().OpenUrl(SettingOr("amazonStorePrefix", "https://www.amazon.com") + "/gp/mas/dl/android?p=" + bundle);
}

void ToplarkSdk::ShowSplashAd() { StartApp::ShowSplash(); }

void ToplarkSdk::LogScreen(std::string title) { Analytics::CustomEvent(title); }

void ToplarkSdk::SetGenderAge(int gender, int age) {
    Gender g = static_cast<Gender>(gender);
    // Works from the year alone: an age of 20 in the year 2020 gives 2000, even for a player whose
    // birthday is still to come that year.
    int year = DeviceClock::Now().year - age;
    Analytics::SetUserGender(g);
    Analytics::SetUserBirthYear(year);
    GetWorld().Log(std::string("Gender set : ") + GenderName(g) + " Birth year: " + std::to_string(year));
}

// Like the other static requests, this can be the call that first initialises the facade, and so
// starts the networks before the ad is asked for.
void ToplarkSdk::RequestSequence(int sequenceId) {
    if (ToplarkSdk* sdk = Instance()) sdk->ShowSequence(sequenceId);
}
void ToplarkSdk::RequestHideBanner() {
    if (ToplarkSdk* sdk = Instance()) sdk->HideBanner();
}
void ToplarkSdk::RequestShowBanner() {
    if (ToplarkSdk* sdk = Instance()) sdk->ShowBanner();
}
void ToplarkSdk::RequestSplashAd() {
    if (ToplarkSdk* sdk = Instance()) sdk->ShowSplashAd();
}

REGISTER_SCRIPT(ToplarkSdk,
                BD_FIELDS(ProductName, BundleID, StoreName, adSequences, admobBannerSize, admobBannerPosition, gpMoreFunURL,
                          gpAdmobBannerID, gpAdmobInterstitialID, gpAdmobRewardedID, gpCorvelAdsID,
                          gpStartAppApplicationID, gpApplovinSdkKey, CrossPromo),
                BD_METHODS(ShowSequence, showAdNetwork, HideBanner, ShowBanner, initializeAdmobBanner,
                           ShowAdmobRewardedVideo, ShowApplovin, ShowCorvelAd, isCorvelRewardedAvailable,
                           ShowCorvelRewardedAd, MoreFun, RateUs, ShowSplashAd, LogScreen, SetGenderAge));

}  // namespace bd
