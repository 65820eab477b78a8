#include "frontend/shop.h"

#include <cstdint>
#include <limits>

#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

namespace {

// The count has no floor, but it stops at the smallest integer instead of wrapping round to the top.
void LowerAdsCount(SettingsStore& store, ShowResult result) {
    if (result != ShowResult::Finished) return;
    int count = store.GetInt("AdsCount", 0);
    if (count > std::numeric_limits<int>::min()) store.SetInt("AdsCount", count - 1);
}

}  // namespace

void shop::OnFirstFrame() {
    SettingsStore& store = GetWorld().Settings();
    if (!store.HasKey("AdsCount")) store.SetInt("AdsCount", 3);   // an existing 0 stays 0
    if (store.GetInt("mom", 0) == 1) {
        mom.at(0)->SetActive(false);
        mom.at(1)->SetActive(true);
        button.at(0)->interactable = false;
        button.at(1)->interactable = true;
    }
    CorvelAds::Initialize(gameId, testMode);
}

void shop::OnFrame() {
    int count = GetWorld().Settings().GetInt("AdsCount", 0);
    AdsCountText->text = std::to_string(count);
    if (count == 0) {
        WatchAdsBtn->SetActive(false);   // the next button keeps whatever state it had
        return;
    }
    if (Mom2->ActiveSelf()) {
        WatchAdsBtn->SetActive(true);
        Nextbtn->SetActive(false);
        currentMom = 1;
    } else {
        currentMom = 0;
        WatchAdsBtn->SetActive(false);
        Nextbtn->SetActive(true);
    }
}

void shop::bluemom() { GetWorld().Settings().SetInt("mom", 1); }

void shop::redmom() { GetWorld().Settings().SetInt("mom", 0); }

void shop::play() {
    if (currentMom == 0) redmom();
    loading1->SetActive(true);
}

void shop::levels() { loading2->SetActive(true); }

void shop::WatchAds() { ShowRewardedVideo(); }

// The service reports how each show ended to the caller; the shop hands that straight to its
// finish operation, so each finished video started here lowers the count exactly once. If the
// screen is gone by the time the video ends (a loading bar ran on behind it), the video still counts.
void shop::ShowRewardedVideo() {
    Ref<shop> self = this;
    std::string placement = myPlacementId;
    CorvelAds::Show(myPlacementId, [self, placement](ShowResult result) {
        if (shop* s = self.Get()) s->OnCorvelAdsDidFinish(placement, result);
        else if (World* w = World::CurrentOrNull()) LowerAdsCount(w->Settings(), result);
    });
}

void shop::OnCorvelAdsReady(const std::string&) {}
void shop::OnCorvelAdsDidStart(const std::string&) {}
void shop::OnCorvelAdsDidError(const std::string&) {}

void shop::OnCorvelAdsDidFinish(const std::string&, ShowResult showResult) {
    LowerAdsCount(GetWorld().Settings(), showResult);
}

REGISTER_SCRIPT(shop, BD_FIELDS(mom, button, loading1, loading2, WatchAdsBtn, AdsCountText, Mom1, Mom2, Nextbtn),
                BD_METHODS(bluemom, redmom, play, levels, WatchAds, OnCorvelAdsReady, OnCorvelAdsDidStart,
                           OnCorvelAdsDidError, OnCorvelAdsDidFinish, outfitOnShow));

}  // namespace bd
