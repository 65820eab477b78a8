/*
 * Keeps one interstitial slot per world, which moves from empty to loading to preloaded and back
 * to empty when shown. Loads go through the shared hub and report by setting flags, so callers
 * poll HasPreloadedInterstitial instead of receiving an event.
 */
#include "platform/ads/AppLovin.h"

#include <memory>

#include "platform/ads/AdStandIns.h"

namespace bd {

namespace {

constexpr const char* kNetwork = "AppLovin";

struct AppLovinState {
    std::string sdkKey;
    int initializations = 0;
    bool preloaded = false, loading = false;
    // Owner token for pending loads. It dies with this state, so the raw state pointer captured in
    // PreloadInterstitial is not used afterwards.
    std::shared_ptr<int> life = std::make_shared<int>(0);
};

AppLovinState& State() { return AdStandIns::Current().State<AppLovinState>(); }

}  // namespace

namespace AppLovin {

void SetSdkKey(const std::string& key) {
    AdStandIns::Current().Asked(kNetwork, "set sdk key " + key);
    State().sdkKey = key;
}

void InitializeSdk() {
    AdStandIns::Current().Asked(kNetwork, "initialise");
    ++State().initializations;
}

void PreloadInterstitial() {
    AppLovinState& s = State();
    AdStandIns& ads = AdStandIns::Current();
    ads.Asked(kNetwork, "preload interstitial");
    // The request is recorded even when it is ignored here.
    if (s.initializations == 0 || s.preloaded || s.loading) return;
    s.loading = true;
    AppLovinState* state = &s;
    ads.Load(kNetwork, s.life, [state](bool filled, const std::string&) {
        state->loading = false;
        // With no fill both flags end up false, so the next preload starts a new load.
        state->preloaded = filled;
    });
}

// Within the frequency cap the preloaded interstitial reports no fill; it stays for later.
bool HasPreloadedInterstitial() { return State().preloaded && !AdStandIns::Current().Capped(kNetwork); }

void ShowInterstitial() {
    AppLovinState& s = State();
    AdStandIns& ads = AdStandIns::Current();
    bool capped = s.preloaded && ads.Capped(kNetwork);
    ads.Asked(kNetwork, std::string("show interstitial") + (s.preloaded ? (capped ? " (capped)" : "") : " (none preloaded)"));
    if (!s.preloaded || capped) return;
    // Cleared before showing, so one preload gives one show; a capped call returned above and kept
    // it.
    s.preloaded = false;
    ads.FullScreenShown();
    ads.Presenter().Show({kNetwork, AdFormat::Interstitial, s.sdkKey, "AppLovin interstitial", 0}, [](AdResult) {});
}

int Initializations() { return State().initializations; }

}  // namespace AppLovin

}  // namespace bd
