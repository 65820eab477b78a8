/*
 * Carries one native ad from the SDK to the screen in two stages. The load handler only stores the
 * ad and raises adLoaded; the next OnFrame reads the ad's assets, fills the image and lowers the
 * flag again. The stored ad outlives that frame, so AdClicked can still report taps on it.
 */
#include "ads/AdMobNativeAdvance.h"

#include "platform/engine/World.h"

namespace bd {

// The SDK is initialized before the first request is made.
void AdMobNativeAdvance::OnFirstFrame() {
    MobileAds::Initialize(TestUnits::kNativeApplication);
    adLoaded = false;
    RequestNativeAd();
}

// The loader is kept in a member so that it lives beyond this call while the load runs. Both
// handlers are attached before LoadAd, so neither outcome can be missed.
void AdMobNativeAdvance::RequestNativeAd() {
    adLoader_ = std::make_shared<AdLoader>(AdUnitId, TemplateId);
    adLoader_->OnCustomNativeTemplateAdLoaded.Subscribe(life_, [this](const CustomNativeEventArgs& a) { HandleCustomNativeAdLoaded(a); });
    adLoader_->OnAdFailedToLoad.Subscribe(life_, [this](const AdFailedToLoadEventArgs& a) { HandleNativeAdFailedToLoad(a); });
    adLoader_->LoadAd(AdRequest{});
    GetWorld().Log("Ad ID : " + adLoader_->AdUnitId());
}

void AdMobNativeAdvance::HandleCustomNativeAdLoaded(const CustomNativeEventArgs& args) {
    customNativeTemplateAd = args.nativeAd;
    adLoaded = true;
}

void AdMobNativeAdvance::HandleNativeAdFailedToLoad(const AdFailedToLoadEventArgs& args) {
    GetWorld().Log("Ad Loader fail event received with message: " + args.Message);
}

// Does its work once per loaded ad. adLoaded is raised only after the handler has stored the ad,
// which is why the pointer is used here without a check.
void AdMobNativeAdvance::OnFrame() {
    if (!adLoaded) return;
    mainImageTexture = customNativeTemplateAd->GetTexture2D("Image2");
    headline = customNativeTemplateAd->GetText("Headline");
    const std::string& id = customNativeTemplateAd->GetCustomTemplateId();
    GetWorld().Log("temlate id : " + id);
    for (const std::string& name : customNativeTemplateAd->GetAvailableAssetNames())
        GetWorld().Log("available assets name : " + name);
    // The ad reports its template id as text, so the numeric constants are converted for the
    // comparison. An ad with another template id leaves imgMain as it was.
    if (id == std::to_string(NATIVE_AD_TEMPLATE_1)) {
        imgMain->SetPixels(mainImageTexture.width, mainImageTexture.height, mainImageTexture.rgba);
        GetWorld().Log("template 1 displayed");
    } else if (id == std::to_string(NATIVE_AD_TEMPLATE_2)) {
        GetWorld().Log("template 2 displayed");
        imgMain->SetPixels(mainImageTexture.width, mainImageTexture.height, mainImageTexture.rgba);
    }
    // Without this the texture would be uploaded and the log lines written again on every frame.
    adLoaded = false;
}

void AdMobNativeAdvance::AdClicked() {
    if (!customNativeTemplateAd) return;   // nothing loaded yet
    customNativeTemplateAd->PerformClick("MainImage");
    customNativeTemplateAd->RecordImpression();
    GetWorld().Log("Clicking on native MainImage");
}

void AdMobNativeAdvance::HandleCustomNativeAdClicked(CustomNativeTemplateAd&, const std::string& assetName) {
    GetWorld().Log("Native ad asset with name " + assetName + " was clicked.");
}

REGISTER_SCRIPT(AdMobNativeAdvance, BD_FIELDS(imgMain), BD_METHODS(AdClicked));

}  // namespace bd
