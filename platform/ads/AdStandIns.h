#pragma once
// The shared machinery of the ad SDK stand-ins of one world: the seeded fill and load delay of each
// network, what every stand-in was asked (in order), the presenter that shows full-screen ads, and
// the per-world state of each SDK. Nothing of a real ad network is contacted.
//
// Fill and delay per network ("AdMob", "Corvel", "AppLovin", "StartApp") come from, in this order:
// SetFill (the driver's `ads fill`), the app settings "adFillRate.NETWORK" / "adLoadDelay.NETWORK",
// the app settings "adFillRate" / "adLoadDelay", and the defaults (always fill, half a second).
// A load made while the device reports no internet fails with "Network Error" after its delay.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/ads/AdPresenter.h"

namespace bd {

class World;

struct AdFill {
    double rate = 1.0;    // 0..1: the chance that a load fills
    double delay = 0.5;   // seconds of unscaled time until a load reports
};

class AdStandIns {
public:
    static AdStandIns& Of(World& world);
    static AdStandIns& Current();   // of World::Current()

    // Records one call a stand-in was asked; a call repeated back to back is counted, not listed again.
    void Asked(const std::string& network, const std::string& call);
    struct AskedCall {
        std::string network, call;
        int times = 1;
    };
    const std::vector<AskedCall>& Calls() const { return calls_; }

    AdFill FillOf(const std::string& network) const;
    void SetFill(const std::string& network, AdFill fill);

    // After the network's delay, `done(filled, error)`: error is "" when filled, else "No fill" or
    // "Network Error". Nothing is called once `owner` has expired.
    void Load(const std::string& network, std::weak_ptr<const void> owner,
              std::function<void(bool filled, const std::string& error)> done);
    // `f` runs in the next update (events that a real SDK raises later, never inside the call).
    void Later(std::weak_ptr<const void> owner, std::function<void()> f);

    // The frequency cap of full-screen ads. Real networks cap their own fill; the stand-ins share one
    // cap, as a mediation layer caps the networks it serves together, so that no two full-screen ads
    // of any network come closer. Within "adFrequencyCap" seconds of unscaled time (per network
    // "adFrequencyCap.NETWORK"; missing or 0: no cap) after a full-screen ad came up, or while one is
    // up, an interstitial or a splash reports no fill. A rewarded video, which the player asks for,
    // is never refused, but it starts the cap like any other.
    bool Capped(const std::string& network);
    void FullScreenShown();   // a stand-in put a full-screen ad up now

    AdPresenter& Presenter();
    void SetPresenter(std::unique_ptr<AdPresenter> presenter);

    void Reseed(unsigned seed);
    double Random01();   // the seeded sequence: the same seed gives the same fills

    // One object of type T per world (an SDK's own state).
    template <class T> T& State() {
        auto& slot = states_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *std::static_pointer_cast<T>(slot);
    }

    // Called once per frame by the world.
    void Update(World& world);

    struct Pending;

private:
    friend class AdStandInsSystem;
    explicit AdStandIns(World& world);
    World& world_;
    unsigned seed_;
    unsigned long long rng_;
    std::vector<AskedCall> calls_;
    double lastFullScreen_ = -1;   // unscaled time the last full-screen ad came up; -1: none yet
    std::map<std::string, AdFill> overrides_;
    std::vector<std::shared_ptr<Pending>> pending_;
    std::unique_ptr<AdPresenter> presenter_;
    std::map<std::type_index, std::shared_ptr<void>> states_;
};

// The driver's `ads` command: no arguments lists what each stand-in was asked and what is showing;
// "close" closes the showing ad; "fill NETWORK RATE DELAY" sets a network's fill and load delay.
// Returns the JSON answer; throws std::invalid_argument on bad arguments.
std::string AdsDriverCommand(World& world, const std::vector<std::string>& args);
// The state that `ads` lists, as JSON text (for the driver's `expect ads ...`).
std::string AdsDriverState(World& world);

}  // namespace bd
