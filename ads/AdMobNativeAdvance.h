#pragma once
// A panel showing one custom native ad of the mobile ads SDK: loaded when the screen starts, its
// image put into `imgMain` on the frame after it arrived, a tap reported to the SDK. Configured with
// the SDK's own sample ids, so it shows the SDK's test creative. Independent of the ad facade.
#include <memory>
#include <string>

#include "platform/ads/MobileAds.h"
#include "platform/engine/Component.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/Ref.h"

namespace bd {

class AdMobNativeAdvance : public Script {
public:
    static constexpr int NATIVE_AD_TEMPLATE_1 = TestUnits::kNativeTemplate1;
    static constexpr int NATIVE_AD_TEMPLATE_2 = TestUnits::kNativeTemplate2;
    const std::string AdUnitId = TestUnits::kCustomNative;
    const std::string TemplateId = std::to_string(NATIVE_AD_TEMPLATE_2);
    Ref<RawImage> imgMain;

    void OnFirstFrame() override;
    void OnFrame() override;
    void AdClicked();

    void HandleCustomNativeAdLoaded(const CustomNativeEventArgs& args);
    void HandleNativeAdFailedToLoad(const AdFailedToLoadEventArgs& args);
    void HandleCustomNativeAdClicked(CustomNativeTemplateAd& ad, const std::string& assetName);

private:
    void RequestNativeAd();

    bool adLoaded = false;
    std::shared_ptr<CustomNativeTemplateAd> customNativeTemplateAd;
    CustomNativeTemplateAd::Image mainImageTexture;
    std::string headline;
    std::shared_ptr<AdLoader> adLoader_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);   // the SDK's events end with the panel
};

}  // namespace bd
