/*
 * Moves video placements through loading, ready and shown, and reports how each show ended.
 * Initialize starts the first loads, Show uses up a ready placement, and the end of that show
 * starts the next load. The state belongs to the current AdStandIns, and its life pointer tells
 * late callbacks whether that state still exists.
 */
#include "platform/ads/VideoAds.h"

#include <map>
#include <memory>
#include <sstream>

#include "platform/ads/AdStandIns.h"
#include "platform/engine/AppConfig.h"

namespace bd {

namespace {

constexpr const char* kNetwork = "Corvel";

struct Placement {
    bool ready = false, loading = false;
};

struct CorvelState {
    bool initialized = false;
    bool testMode = false;
    std::string gameId;
    std::map<std::string, Placement> placements;
    AdEvent<const std::string&, ShowResult> onFinish;
    std::shared_ptr<int> life = std::make_shared<int>(0);   // pending loads end with the world's state
};

CorvelState& State() { return AdStandIns::Current().State<CorvelState>(); }

void LoadPlacement(CorvelState& s, const std::string& name) {
    Placement& p = s.placements[name];
    // One load at a time per placement, and none while an ad is waiting to be shown.
    if (p.ready || p.loading) return;
    p.loading = true;
    CorvelState* state = &s;
    AdStandIns::Current().Load(kNetwork, s.life, [state, name](bool filled, const std::string&) {
        Placement& p = state->placements[name];
        p.loading = false;
        p.ready = filled;
    });
}

}  // namespace

const char* ShowResultName(ShowResult r) {
    switch (r) {
        case ShowResult::Failed: return "Failed";
        case ShowResult::Skipped: return "Skipped";
        case ShowResult::Finished: return "Finished";
    }
    return "?";
}

namespace CorvelAds {

bool IsSupported() { return AppSetting("corvelSupported") != "false"; }
bool IsInitialized() { return State().initialized; }

void Initialize(const std::string& gameId, bool testMode) {
    CorvelState& s = State();
    AdStandIns::Current().Asked(kNetwork, "initialise " + gameId + (testMode ? " test mode" : ""));
    // The first call wins: a later one still reaches Asked but changes neither the game id nor the
    // test mode.
    if (s.initialized) return;
    s.initialized = true;
    s.gameId = gameId;
    s.testMode = testMode;
    std::string list = AppSetting("corvelPlacements").empty() ? "video,rewardedVideo" : AppSetting("corvelPlacements");
    std::stringstream in(list);
    // Empty names are skipped but spaces are kept: "a,,b" loads "a" and "b", while "a, b" loads
    // "a" and " b".
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty()) LoadPlacement(s, name);
}

bool IsReady(const std::string& placement) {
    CorvelState& s = State();
    // Looks up with find because operator[] would add an entry for an unknown name.
    auto it = s.placements.find(placement);
    return s.initialized && it != s.placements.end() && it->second.ready;
}

void Show(const std::string& placement, std::function<void(ShowResult)> finished) {
    CorvelState& s = State();
    AdStandIns& ads = AdStandIns::Current();
    bool ready = IsReady(placement);
    ads.Asked(kNetwork, "show " + placement + (ready ? "" : " (not ready)"));
    CorvelState* state = &s;
    auto report = [state, placement, finished](ShowResult r) {
        if (finished) finished(r);
        state->onFinish.Raise(placement, r);
    };
    if (!ready) {
        ads.Later(s.life, [report] { report(ShowResult::Failed); });
        return;
    }
    // Cleared before presenting, so the same ad cannot be shown twice and LoadPlacement does not
    // return early afterwards.
    s.placements[placement].ready = false;
    ads.FullScreenShown();
    // A weak pointer, since a shared one held by the callback would keep life from ever expiring.
    std::weak_ptr<int> life = s.life;
    ads.Presenter().Show({kNetwork, AdFormat::RewardedVideo, placement, "Corvel video", 5.0f},
                         [life, state, placement, report](AdResult r) {
                             // Once life has expired the raw state pointer dangles, so this test
                             // comes before anything that uses it.
                             if (life.expired()) return;
                             report(r == AdResult::Completed ? ShowResult::Finished : ShowResult::Skipped);
                             LoadPlacement(*state, placement);
                         });
}

AdEvent<const std::string&, ShowResult>& OnFinish() { return State().onFinish; }

}  // namespace CorvelAds

}  // namespace bd
