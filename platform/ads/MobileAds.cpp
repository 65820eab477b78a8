/*
 * Implements banners, interstitials, rewarded videos and native ads on top of the shared hub. Each
 * object records the call, queues a load with itself as the weak owner, and changes its flags and
 * raises events when the hub calls back. Full-screen ads also go to the presenter, whose result
 * callback raises the closing events. Because ownership is read through weak_from_this, these
 * objects must be held by a shared_ptr; otherwise the owner counts as expired and no load reports.
 */
#include "platform/ads/MobileAds.h"

#include <utility>

#include "platform/ads/AdStandIns.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/World.h"

namespace bd {

namespace {

constexpr const char* kNetwork = "AdMob";

const char* SizeName(AdSize s) {
    // Indexed by the enum's value, so the order must follow AdSize; a value outside it gives "?".
    static const char* names[] = {"Banner", "MediumRectangle", "IABBanner", "Leaderboard", "SmartBanner"};
    int i = static_cast<int>(s);
    return i >= 0 && i < 5 ? names[i] : "?";
}

const char* PositionName(AdPosition p) {
    static const char* names[] = {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
    int i = static_cast<int>(p);
    return i >= 0 && i < 7 ? names[i] : "?";
}

struct MobileAdsState {
    // Held strongly, so the world's one video object outlives any caller's interest and its
    // pending loads still report.
    std::shared_ptr<RewardBasedVideoAd> rewarded = std::make_shared<RewardBasedVideoAd>();
    // The game owns the banner; once it lets go, CurrentBanner returns nullptr.
    std::weak_ptr<BannerView> banner;
    std::string nextNativeTemplate;   // empty: each loader's own
};

void Asked(const std::string& call) { AdStandIns::Current().Asked(kNetwork, call); }

}  // namespace

BannerView::BannerView(std::string unit, AdSize size, AdPosition position)
    : unit_(std::move(unit)), size_(size), position_(position) {}

void BannerView::LoadAd(const AdRequest&) {
    AdStandIns& ads = AdStandIns::Current();
    ads.Asked(kNetwork, std::string("banner load ") + unit_ + " " + SizeName(size_) + " " + PositionName(position_));
    // Set when the load is requested, not when it fills, so CurrentBanner may return a banner that
    // is not loaded yet. The latest request wins.
    ads.State<MobileAdsState>().banner = weak_from_this();
    std::weak_ptr<BannerView> self = weak_from_this();
    ads.Load(kNetwork, self, [self](bool filled, const std::string& error) {
        // No null test is needed: the hub checks this same owner right before it runs the
        // callback.
        auto b = self.lock();
        if (filled) {
            b->loaded_ = true;
            b->OnAdLoaded.Raise();
        } else {
            // loaded_ is left alone, so a banner that filled earlier still counts as loaded after
            // a failed refresh.
            b->OnAdFailedToLoad.Raise({error});
        }
    });
}

void BannerView::Show() {
    Asked("banner show");
    // Only a flag changes, and it starts out true, so a banner needs no Show call to count as
    // visible.
    visible_ = true;
}

void BannerView::Hide() {
    Asked("banner hide");
    visible_ = false;
}

std::shared_ptr<const BannerView> CurrentBanner() {
    return AdStandIns::Current().State<MobileAdsState>().banner.lock();
}

InterstitialAd::InterstitialAd(std::string unit) : unit_(std::move(unit)) {}

void InterstitialAd::LoadAd(const AdRequest&) {
    AdStandIns& ads = AdStandIns::Current();
    ads.Asked(kNetwork, "interstitial load " + unit_);
    // A request made while an ad is loading or waiting to be shown is dropped, and no event
    // answers it.
    if (loading_ || loaded_) return;
    loading_ = true;
    std::weak_ptr<InterstitialAd> self = weak_from_this();
    ads.Load(kNetwork, self, [self](bool filled, const std::string& error) {
        auto ad = self.lock();
        // The flags are settled before the events, so a handler that calls LoadAd after a failure
        // passes the guard above.
        ad->loading_ = false;
        ad->loaded_ = filled;
        if (filled) ad->OnAdLoaded.Raise();
        else ad->OnAdFailedToLoad.Raise({error});
    });
}

void InterstitialAd::Show() {
    AdStandIns& ads = AdStandIns::Current();
    ads.Asked(kNetwork, "interstitial show " + unit_ + (loaded_ ? "" : " (not loaded)"));
    if (!loaded_) return;
    // Cleared first: a second Show does nothing, and the next ad can already be loaded while this
    // one is up.
    loaded_ = false;
    std::weak_ptr<InterstitialAd> self = weak_from_this();
    // Queued, so that opening is raised from a later Update and not inside Show.
    ads.Later(self, [self] { self.lock()->OnAdOpening.Raise(); });
    // The result is ignored: closing is reported however the ad ended. The presenter is not given
    // the owner, hence the lock test here.
    ads.Presenter().Show({kNetwork, AdFormat::Interstitial, unit_, "Test interstitial", 0}, [self](AdResult) {
        if (auto ad = self.lock()) ad->OnAdClosed.Raise();
    });
}

RewardBasedVideoAd& RewardBasedVideoAd::Instance() { return *AdStandIns::Current().State<MobileAdsState>().rewarded; }

void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string& unit) {
    AdStandIns& ads = AdStandIns::Current();
    ads.Asked(kNetwork, "rewarded video load " + unit);
    unit_ = unit;
    if (loading_ || loaded_) return;   // one video at a time, as the SDK does
    loading_ = true;
    std::weak_ptr<RewardBasedVideoAd> self = weak_from_this();
    ads.Load(kNetwork, self, [self](bool filled, const std::string& error) {
        auto v = self.lock();
        v->loading_ = false;
        v->loaded_ = filled;
        if (filled) v->OnAdLoaded.Raise();
        else v->OnAdFailedToLoad.Raise({error});
    });
}

// Without settings the reward is 1 of "coins". An amount of "25" gives 25, while an unreadable one
// keeps the 1.
Reward RewardBasedVideoAd::GrantedReward() const {
    Reward r{AppSetting("rewardType").empty() ? "coins" : AppSetting("rewardType"), 1};
    if (!AppSetting("rewardAmount").empty()) {
        try {
            r.Amount = std::stod(AppSetting("rewardAmount"));
        } catch (const std::exception&) {
        }
    }
    return r;
}

void RewardBasedVideoAd::Show() {
    AdStandIns& ads = AdStandIns::Current();
    ads.Asked(kNetwork, std::string("rewarded video show") + (loaded_ ? "" : " (not loaded)"));
    if (!loaded_) return;
    loaded_ = false;
    std::weak_ptr<RewardBasedVideoAd> self = weak_from_this();
    // Both events share one queued entry, so started follows opening in the same update.
    ads.Later(self, [self] {
        self.lock()->OnAdOpening.Raise();
        self.lock()->OnAdStarted.Raise();
    });
    // Stays at 5 when the setting is empty or unreadable.
    double seconds = 5;
    if (!AppSetting("adVideoSeconds").empty()) {
        try {
            seconds = std::stod(AppSetting("adVideoSeconds"));
        } catch (const std::exception&) {
        }
    }
    ads.Presenter().Show({kNetwork, AdFormat::RewardedVideo, unit_, "Test rewarded video", static_cast<float>(seconds)},
                         [self](AdResult r) {
                             auto v = self.lock();
                             if (!v) return;
                             // The reward comes before closed, so a closed handler can already
                             // know whether one was granted. Any other result raises closed alone.
                             if (r == AdResult::Completed) v->OnAdRewarded.Raise(v->GrantedReward());
                             v->OnAdClosed.Raise();
                         });
}

CustomNativeTemplateAd::CustomNativeTemplateAd(std::string templateId, std::string unit)
    : templateId_(std::move(templateId)), unit_(std::move(unit)) {}

CustomNativeTemplateAd::Image CustomNativeTemplateAd::GetTexture2D(const std::string& asset) const {
    Image img;
    // An unknown name gives width and height 0 and a null rgba, so callers must test before
    // reading pixels.
    if (asset != "Image2" && asset != "MainImage") return img;
    // The stand-in's creative: a 64 x 64 diagonal gradient.
    img.width = img.height = 64;
    auto px = std::make_shared<std::vector<unsigned char>>(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Rows are packed without padding, four bytes a pixel: x = 2, y = 1 starts at (64 + 2)
            // * 4 = 264 of 16384 bytes.
            unsigned char* p = &(*px)[(y * 64 + x) * 4];
            // The largest value is 63 * 4 = 252, which still fits a byte.
            p[0] = static_cast<unsigned char>(x * 4);
            p[1] = static_cast<unsigned char>(y * 4);
            p[2] = 160;
            p[3] = 255;
        }
    img.rgba = std::move(px);
    return img;
}

std::string CustomNativeTemplateAd::GetText(const std::string& asset) const {
    return asset == "Headline" ? "Test native ad" : "";
}

// Keep in step with the names GetText and GetTexture2D answer to.
std::vector<std::string> CustomNativeTemplateAd::GetAvailableAssetNames() const { return {"Headline", "Image2", "MainImage"}; }

void CustomNativeTemplateAd::PerformClick(const std::string& asset) { Asked("native click " + asset); }
void CustomNativeTemplateAd::RecordImpression() { Asked("native impression"); }

AdLoader::AdLoader(std::string unit, std::string templateId) : unit_(std::move(unit)), templateId_(std::move(templateId)) {}

void AdLoader::LoadAd(const AdRequest&) {
    AdStandIns& ads = AdStandIns::Current();
    ads.Asked(kNetwork, "native load " + unit_ + " template " + templateId_);
    std::weak_ptr<AdLoader> self = weak_from_this();
    ads.Load(kNetwork, self, [self](bool filled, const std::string& error) {
        auto l = self.lock();
        if (filled) {
            // Taken and cleared only on a fill, so a failed load leaves the override for the next
            // one. Whichever loader fills first uses it up.
            std::string id = std::exchange(AdStandIns::Current().State<MobileAdsState>().nextNativeTemplate, "");
            if (id.empty()) id = l->templateId_;
            l->OnCustomNativeTemplateAdLoaded.Raise({std::make_shared<CustomNativeTemplateAd>(id, l->unit_)});
        }
        else l->OnAdFailedToLoad.Raise({error});
    });
}

void DeliverNativeTemplateNext(World& world, std::string templateId) {
    // A second call before any fill replaces the first; an empty id cancels the override.
    AdStandIns::Of(world).State<MobileAdsState>().nextNativeTemplate = std::move(templateId);
}

namespace MobileAds {
// Only recorded: no load in this file depends on it.
void Initialize(const std::string& applicationId) { Asked("initialise " + applicationId); }
}  // namespace MobileAds

}  // namespace bd
