/*
 * Runs a cycle of fetching, picking, downloading and showing. fetchFeed hides the ad, reads the
 * feed and advances the class-wide pick; the picked entry's texts are stored and setThumb starts
 * the image download. showTessikAds reveals the result once the download is done, and closing
 * begins the cycle again, so the next ad is prepared while the current one is gone.
 */
#include "ads/CrossPromo.h"

#include "ads/PromoFeed.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

double CrossPromo::pickGame = 0;

CrossPromo::CrossPromo()
    : crossPromoXMLUrlIOS(PromoFeed::PromoHost() + PromoFeed::kApplePath),
      crossPromoXMLUrlWeb(PromoFeed::PromoHost() + PromoFeed::kGooglePath),
      crossPromoXMLUrlAndroid(PromoFeed::PromoHost() + PromoFeed::kGooglePath) {}

void CrossPromo::OnFirstFrame() { StartRoutine(fetchFeed()); }

// Every fetch hides the ad and lifts its canvas again, since canvases may have been added in the
// meantime. With its own order at 2 and others at 0 and 5, it ends at 6 or higher.
Routine CrossPromo::fetchFeed() {
    thisCanv = Ref<SceneObject>(Object().Parent())->GetComponent<Canvas>();
    if (!txtTitle) txtTitle = Ref<SceneObject>(GetWorld().Find("_t8t_title"))->GetComponent<Text>();
    if (!imgPromo512) imgPromo512 = Ref<SceneObject>(GetWorld().Find("_promo512"))->GetComponent<RawImage>();
    // In front of every canvas loaded now.
    for (Canvas* c : GetWorld().FindObjectsOfType<Canvas>())
        if (thisCanv->sortingOrder <= c->sortingOrder) thisCanv->sortingOrder = c->sortingOrder + 1;
    thisCanv->SetEnabled(false);
    Ref<CanvasGroup>(Object().GetComponent<CanvasGroup>())->alpha = 0;

    auto feed = WebRequest::Get(PromoFeed::AddressFor(GetWorld(), crossPromoXMLUrlIOS, crossPromoXMLUrlWeb, crossPromoXMLUrlAndroid));
    co_await feed->Completion();
    if (!feed->Error().empty()) {
        GetWorld().Log("Tessik Interstitial ERROR: " + feed->Error());
        co_return;
    }
    XmlDocument doc = PromoFeed::Parse(feed->Text());
    ProcessGamesCount(doc.Select("games/count"));
    ProcessGames(doc.Select("games/game"));
    // Reached only when the feed was read without an error, and never lowered again, so a later
    // failed fetch does not block showing.
    network = true;
}

void CrossPromo::ProcessGamesCount(const std::vector<XmlNode>& nodes) { countAds = PromoFeed::ReadCount(nodes, countAds); }

// Landing on this game itself fetches again, which advances the pick by one. With countAds 3 the
// first and second self-picks in a row refetch, and the third resets the counter and stops; with
// countAds 1 the first already stops.
void CrossPromo::ProcessGames(const std::vector<XmlNode>& nodes) {
    PromoFeed::AdvancePick(pickGame, countAds);
    PromoFeed::ForEachPicked(nodes, pickGame, [&](const PromoFeed::Entry& e) {
        promoText = e.promoText;
        thumbURL = e.thumbURL;
        link = e.link;
        if (PromoFeed::NamesThisGame(link, GetWorld().GetDevice().bundleIdentifier)) {
            GetWorld().Log("name matched intersitial");
            if (++selfPicks_ < PromoFeed::MaxSelfPicks(countAds)) StartRoutine(fetchFeed());
            else selfPicks_ = 0;   // the feed only offers this game: wait for the next close
            return false;
        }
        selfPicks_ = 0;
        StartRoutine(setThumb());
        return true;
    });
}

Routine CrossPromo::setThumb() {
    www = WebRequest::GetImage(thumbURL);
    auto download = www;
    txtTitle->text = promoText;
    co_await download->Completion();
}

// Stays hidden unless a feed has been read and the image request has finished.
void CrossPromo::showTessikAds() {
    if (!network) return;
    if (!www || !www->Done()) {
        GetWorld().Log("no ads available");
        return;
    }
    thisCanv->SetEnabled(true);
    www->ApplyTo(*imgPromo512);   // a failed download leaves the picture empty; title and buttons still work
    Ref<CanvasGroup>(Object().GetComponent<CanvasGroup>())->alpha = 1;
}

void CrossPromo::requestTessikAds() { StartRoutine(fetchFeed()); }

// The link is opened first because closing starts a fetch that overwrites it with the next pick.
void CrossPromo::goPromoGame() {
    GetWorld().GetDevice().OpenUrl(link);
    closePromoGame();
}

void CrossPromo::closePromoGame() {
    Ref<CanvasGroup>(Object().GetComponent<CanvasGroup>())->alpha = 0;
    thisCanv->SetEnabled(false);
    StartRoutine(fetchFeed());
}

REGISTER_SCRIPT(CrossPromo,
                BD_FIELDS(crossPromoXMLUrlIOS, crossPromoXMLUrlWeb, crossPromoXMLUrlAndroid, txtTitle, imgPromo512, countAds),
                BD_METHODS(showTessikAds, requestTessikAds, goPromoGame, closePromoGame));

}  // namespace bd
