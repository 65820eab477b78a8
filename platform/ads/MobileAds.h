#pragma once
// The mobile ads SDK stand-in: banner views, interstitials, the shared rewarded-video object and a
// loader of custom native ads. Loads fill after the seeded delay of the "AdMob" network (see
// AdStandIns.h); a shown interstitial or video goes to the world's AdPresenter. Events are raised on
// the main thread, in a later frame than the call that caused them, never from inside that call.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bd {

// This SDK's own test units: a development build asks for these instead of the configured ones.
namespace TestUnits {
inline constexpr const char* kBanner = "test-unit/banner";
inline constexpr const char* kInterstitial = "test-unit/interstitial";
inline constexpr const char* kRewardedVideo = "test-unit/rewarded-video";
inline constexpr const char* kNativeApplication = "test-app/native";
inline constexpr const char* kCustomNative = "test-unit/custom-native";
inline constexpr int kNativeTemplate1 = 20100001;
inline constexpr int kNativeTemplate2 = 20100002;
}  // namespace TestUnits

enum class AdSize { Banner, MediumRectangle, IABBanner, Leaderboard, SmartBanner };
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

// A plain request: no keywords, test devices or extras.
struct AdRequest {};

struct AdFailedToLoadEventArgs {
    std::string Message;
};

struct Reward {
    std::string Type;
    double Amount = 0;
};

// Subscribers are called in the order they subscribed, as often as they subscribed; one whose
// owner has gone is skipped.
template <class... Args>
class AdEvent {
public:
    void Subscribe(std::weak_ptr<const void> owner, std::function<void(Args...)> handler) {
        handlers_.push_back({std::move(owner), std::move(handler)});
    }
    void Raise(Args... args) const {
        auto copy = handlers_;   // a handler may subscribe more
        for (auto& h : copy)
            if (!h.owner.expired()) h.handler(args...);
    }
    size_t Subscribers() const { return handlers_.size(); }

private:
    struct Entry {
        std::weak_ptr<const void> owner;
        std::function<void(Args...)> handler;
    };
    std::vector<Entry> handlers_;
};

class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    BannerView(std::string unit, AdSize size, AdPosition position);
    AdEvent<> OnAdLoaded;
    AdEvent<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening, OnAdClosed, OnAdLeavingApplication;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();

    const std::string& Unit() const { return unit_; }
    AdSize Size() const { return size_; }
    AdPosition Position() const { return position_; }
    bool IsLoaded() const { return loaded_; }
    bool IsVisible() const { return visible_; }   // shown once loaded, until hidden

private:
    std::string unit_;
    AdSize size_;
    AdPosition position_;
    bool loaded_ = false, visible_ = true;
};

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
    explicit InterstitialAd(std::string unit);
    AdEvent<> OnAdLoaded;
    AdEvent<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening, OnAdClosed;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return loaded_; }
    // Shows the loaded ad full screen; one load is shown once. Nothing happens when none is loaded.
    void Show();
    const std::string& Unit() const { return unit_; }

private:
    std::string unit_;
    bool loaded_ = false, loading_ = false;
};

// The SDK's one rewarded-video object (per world).
class RewardBasedVideoAd : public std::enable_shared_from_this<RewardBasedVideoAd> {
public:
    static RewardBasedVideoAd& Instance();
    AdEvent<> OnAdLoaded;
    AdEvent<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening, OnAdStarted, OnAdClosed, OnAdLeavingApplication;
    AdEvent<const Reward&> OnAdRewarded;

    void LoadAd(const AdRequest& request, const std::string& unit);
    bool IsLoaded() const { return loaded_; }
    // Plays the loaded video: opening and started now-ish, then rewarded (when watched to the end)
    // and closed. Nothing happens when none is loaded.
    void Show();

    // The reward a watched video grants (the SDK's account setting; app setting "rewardType"/"rewardAmount").
    Reward GrantedReward() const;

private:
    bool loaded_ = false, loading_ = false;
    std::string unit_;
};

class CustomNativeTemplateAd {
public:
    CustomNativeTemplateAd(std::string templateId, std::string unit);
    struct Image {
        int width = 0, height = 0;
        std::shared_ptr<const std::vector<unsigned char>> rgba;
    };
    // The image asset of that name; an empty image when the ad has none.
    Image GetTexture2D(const std::string& asset) const;
    // The text asset of that name; "" when the ad has none.
    std::string GetText(const std::string& asset) const;
    const std::string& GetCustomTemplateId() const { return templateId_; }
    std::vector<std::string> GetAvailableAssetNames() const;
    void PerformClick(const std::string& asset);
    void RecordImpression();

private:
    std::string templateId_, unit_;
};

struct CustomNativeEventArgs {
    std::shared_ptr<CustomNativeTemplateAd> nativeAd;
};

class AdLoader : public std::enable_shared_from_this<AdLoader> {
public:
    // Loads custom native ads of the one template id from `unit`.
    AdLoader(std::string unit, std::string templateId);
    AdEvent<const CustomNativeEventArgs&> OnCustomNativeTemplateAdLoaded;
    AdEvent<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    void LoadAd(const AdRequest& request);
    const std::string& AdUnitId() const { return unit_; }

private:
    std::string unit_, templateId_;
};

namespace MobileAds {
void Initialize(const std::string& applicationId);
}

class World;

// The template id of the next custom native ad that fills, whatever its loader asked for (the driver's
// `ads native TEMPLATE`, to see a panel's other template); once only.
void DeliverNativeTemplateNext(World& world, std::string templateId);

// The banner the world shows (for the windowed backend and the driver); nullptr when none.
std::shared_ptr<const BannerView> CurrentBanner();

}  // namespace bd
