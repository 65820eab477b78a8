/*
 * Settles once per world whether a splash ad can be shown, then hands it to the presenter. The
 * progress flags belong to the current AdStandIns, while the id source is one function for the
 * whole process. A source has to be set before a world's first ShowSplash, because the id is not
 * read again in that world.
 */
#include "platform/ads/StartApp.h"

#include "platform/ads/AdStandIns.h"
#include "platform/engine/World.h"

namespace bd {

namespace {

constexpr const char* kNetwork = "StartApp";

struct StartAppState {
    bool configured = false, found = false, shown = false;
    std::string applicationId;
};

std::function<std::string()>& Source() {
    static std::function<std::string()> source;
    return source;
}

}  // namespace

namespace StartApp {

void SetConfigurationSource(std::function<std::string()> source) { Source() = std::move(source); }

void ShowSplash() {
    AdStandIns& ads = AdStandIns::Current();
    StartAppState& s = ads.State<StartAppState>();
    ads.Asked(kNetwork, "show splash");
    if (!s.configured) {
        s.configured = true;
        // Calling an empty std::function throws, so an unset source counts as an empty id.
        s.applicationId = Source() ? Source()() : "";
        s.found = !s.applicationId.empty();
        if (!s.found) World::Current().Log("StartApp: no application id configured; splash ads are off");
    }
    if (!s.found || s.shown) return;
    s.shown = true;   // within the frequency cap this launch's splash is dropped, not put off to a later moment
    if (ads.Capped(kNetwork)) return;
    ads.FullScreenShown();
    ads.Presenter().Show({kNetwork, AdFormat::Splash, s.applicationId, "Splash ad", 0}, [](AdResult) {});
}

// Also true when the cap dropped the splash.
bool SplashShown() { return AdStandIns::Current().State<StartAppState>().shown; }

}  // namespace StartApp

}  // namespace bd
