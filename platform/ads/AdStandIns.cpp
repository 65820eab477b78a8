/*
 * Simulates ad loads and gives the driver control over them. A load draws its outcome at once and
 * joins a queue; the world system defined here calls Update before the routines of a frame, which
 * steps the presenter and then runs the queued callbacks that are due and whose owner still lives.
 * Callbacks therefore come from Update, not from inside the request. Fills and the presenter share
 * one seed, so Reseed affects both. The driver functions at the end read and change this same hub.
 */
#include "platform/ads/AdStandIns.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/ads/MobileAds.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/World.h"

namespace bd {

std::unique_ptr<AdPresenter> MakeAdPresenter(World& world, unsigned seed, float closeAfter, float skipRate);

namespace {

// stod throws both for text without a number and for a number out of range, so either gives the
// fallback, as an unset key does.
double SettingOr(const std::string& key, double fallback) {
    const std::string& text = AppSetting(key);
    if (text.empty()) return fallback;
    try {
        return std::stod(text);
    } catch (const std::exception&) {
        return fallback;   // a malformed number is reported by nothing else; the default is safe
    }
}

}  // namespace

struct AdStandIns::Pending {
    // Watched, not kept alive: once the owner has gone, Update drops the entry without running it.
    std::weak_ptr<const void> owner;
    double due = 0;   // unscaled time
    std::function<void()> run;
};

// Steps the stand-ins of a world once per frame, before the routines see what finished.
class AdStandInsSystem : public WorldSystem {
public:
    explicit AdStandInsSystem(World& w) : hub(w) {}
    void BeforeRoutines() override { hub.Update(hub.world_); }
    AdStandIns hub;
};

namespace {
// Only the initialiser's side effect counts: it registers the factory during static
// initialisation, and AdStandIns::Of relies on finding that system in the world.
[[maybe_unused]] const bool registered = [] {
    RegisterSystem([](World& w) { return std::make_unique<AdStandInsSystem>(w); });
    return true;
}();
}  // namespace

AdStandIns::AdStandIns(World& world) : world_(world) { Reseed(AdSeed()); }

AdStandIns& AdStandIns::Of(World& world) { return world.GetSystem<AdStandInsSystem>()->hub; }
AdStandIns& AdStandIns::Current() { return Of(World::Current()); }

void AdStandIns::Asked(const std::string& network, const std::string& call) {
    // Only the last entry is compared, which keeps the order: load, load, show, load gives three
    // entries, counted 2, 1 and 1.
    if (!calls_.empty() && calls_.back().network == network && calls_.back().call == call) {
        ++calls_.back().times;
        return;
    }
    calls_.push_back({network, call, 1});
}

AdFill AdStandIns::FillOf(const std::string& network) const {
    auto it = overrides_.find(network);
    if (it != overrides_.end()) return it->second;
    AdFill f;
    // The inner call resolves the general setting, the outer one the network's own. With
    // adFillRate 0.3 and an unreadable adFillRate.AdMob, AdMob gets 0.3.
    f.rate = SettingOr("adFillRate." + network, SettingOr("adFillRate", f.rate));
    f.delay = SettingOr("adLoadDelay." + network, SettingOr("adLoadDelay", f.delay));
    return f;
}

void AdStandIns::SetFill(const std::string& network, AdFill fill) { overrides_[network] = fill; }

void AdStandIns::Load(const std::string& network, std::weak_ptr<const void> owner,
                      std::function<void(bool, const std::string&)> done) {
    AdFill fill = FillOf(network);
    // The draw happens when the load starts, so the sequence of fills follows the order of requests.
    bool filled = Random01() < fill.rate;
    auto p = std::make_shared<Pending>();
    p->owner = std::move(owner);
    // A negative delay counts as 0, and even then the callback waits for an Update.
    p->due = world_.UnscaledTime() + std::max(0.0, fill.delay);
    World* world = &world_;
    // Reachability is read when the load reports, not when it starts, so a connection lost during
    // the delay turns a drawn fill into an error.
    p->run = [world, filled, done = std::move(done)] {
        if (!world->GetDevice().internetReachable) done(false, "Network Error");
        else done(filled, filled ? "" : "No fill");
    };
    pending_.push_back(std::move(p));
}

void AdStandIns::Later(std::weak_ptr<const void> owner, std::function<void()> f) {
    auto p = std::make_shared<Pending>();
    p->owner = std::move(owner);
    p->due = world_.UnscaledTime();
    p->run = std::move(f);
    pending_.push_back(std::move(p));
}

// Built on first use from the settings of that moment; later changes to them count only when it is
// built again.
AdPresenter& AdStandIns::Presenter() {
    if (!presenter_)
        presenter_ = MakeAdPresenter(world_, seed_, static_cast<float>(SettingOr("adCloseAfter", 2.0)),
                                     static_cast<float>(SettingOr("adSkipRate", 0.0)));
    return *presenter_;
}

void AdStandIns::SetPresenter(std::unique_ptr<AdPresenter> presenter) { presenter_ = std::move(presenter); }

void AdStandIns::Reseed(unsigned seed) {
    seed_ = seed;
    rng_ = 0x9E3779B97F4A7C15ull ^ seed;
    // A showing ad keeps its presenter, and with it the old seed. An idle one is dropped, even if
    // it came through SetPresenter.
    if (presenter_ && !presenter_->IsShowing()) presenter_.reset();   // made again with the new seed
}

double AdStandIns::Random01() {
    // splitmix64: small, and the same on every platform
    unsigned long long z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift leaves 53 bits, which a double holds exactly, and the divisor is 2^53, so the
    // result is at least 0 and below 1. A rate of 1 thus fills every time, a rate of 0 never.
    return static_cast<double>(z >> 11) / 9007199254740992.0;
}

void AdStandIns::Update(World& world) {
    Presenter().Update(world.UnscaledDeltaTime());
    // Run what is due; what those calls start waits for a later update.
    double now = world.UnscaledTime();
    std::vector<std::shared_ptr<Pending>> due;
    // Waiting entries go to the front, due ones to the back, both in request order. At now = 10,
    // due times 10.5, 9.8, 12, 10 become 10.5, 12 | 9.8, 10.
    auto split = std::stable_partition(pending_.begin(), pending_.end(), [now](auto& p) { return p->due > now; });
    due.assign(split, pending_.end());
    // The due entries leave the queue before any of them runs, because a callback may push to
    // pending_ and invalidate its iterators.
    pending_.erase(split, pending_.end());
    // The owner is checked right before its call, as an earlier callback of the batch may have
    // released it.
    for (auto& p : due)
        if (!p->owner.expired()) p->run();
}

std::string AdsDriverState(World& world) {
    using json = nlohmann::json;
    AdStandIns& ads = AdStandIns::Of(world);
    json asked = json::object();
    for (auto& c : ads.Calls()) {
        // Order is kept within a network, but not how calls to different networks interleaved.
        if (!asked.contains(c.network)) asked[c.network] = json::array();
        asked[c.network].push_back(c.times == 1 ? c.call : c.call + " (x" + std::to_string(c.times) + ")");
    }
    json showing = nullptr;
    if (const AdPresentation* p = ads.Presenter().Current()) {
        showing = {{"network", p->network}, {"format", AdFormatName(p->format)}, {"unit", p->unit},
                   {"headline", p->headline}};
        if (p->format == AdFormat::RewardedVideo) showing["countdown"] = ads.Presenter().CountdownLeft();
    }
    return json{{"asked", asked}, {"showing", showing}}.dump();
}

std::string AdsDriverCommand(World& world, const std::vector<std::string>& args) {
    using json = nlohmann::json;
    AdStandIns& ads = AdStandIns::Of(world);
    // The state is JSON text; parsing it again nests it as an object instead of a quoted string.
    if (args.empty()) return json{{"value", json::parse(AdsDriverState(world))}}.dump();
    if (args[0] == "close" && args.size() == 1) {
        if (!ads.Presenter().IsShowing()) throw std::invalid_argument("no ad is showing");
        ads.Presenter().Close();
        return json{{"ok", true}}.dump();
    }
    if (args[0] == "fill" && args.size() == 4) {
        static const char* networks[] = {"AdMob", "Corvel", "AppLovin", "StartApp"};
        if (std::find(std::begin(networks), std::end(networks), args[1]) == std::end(networks))
            throw std::invalid_argument("unknown ad network " + args[1] + " (AdMob, Corvel, AppLovin, StartApp)");
        AdFill f;
        try {
            f.rate = std::stod(args[2]);
            f.delay = std::stod(args[3]);
        } catch (const std::exception&) {
            throw std::invalid_argument("usage: ads fill NETWORK RATE DELAY (numbers)");
        }
        // Written as negated ranges so that NaN, which stod accepts and which fails every
        // comparison, is refused too.
        if (!(f.rate >= 0 && f.rate <= 1) || !(f.delay >= 0 && std::isfinite(f.delay)))
            throw std::invalid_argument("the rate is 0..1 and the delay a finite number of seconds, at least 0");
        ads.SetFill(args[1], f);
        return json{{"ok", true}}.dump();
    }
    if (args[0] == "native" && args.size() == 2) {
        DeliverNativeTemplateNext(world, args[1]);
        return json{{"ok", true}}.dump();
    }
    throw std::invalid_argument("usage: ads | ads close | ads fill NETWORK RATE DELAY | ads native TEMPLATE");
}

}  // namespace bd
