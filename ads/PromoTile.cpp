/*
 * Fetches the promotion feed, picks one game from it and shows that game's image and title.
 * fetchFeed() hides the tile and waits for the feed, ProcessGames() advances the pick and stores
 * the chosen entry, and setThumb() loads its image and makes the tile visible again. A tap opens
 * the stored link and starts the same round again. The subclass supplies its pick position, title
 * field and log texts through Describe().
 */
#include "ads/PromoTile.h"

#include "ads/PromoFeed.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/WebRequest.h"
#include "platform/engine/World.h"

namespace bd {

PromoTile::PromoTile()
    : crossPromoXMLUrlIOS(PromoFeed::PromoHost() + PromoFeed::kApplePath),
      crossPromoXMLUrlWeb(PromoFeed::PromoHost() + PromoFeed::kGooglePath),
      crossPromoXMLUrlAndroid(PromoFeed::PromoHost() + PromoFeed::kGooglePath) {}

void PromoTile::OnFirstFrame() { StartRoutine(fetchFeed()); }

Routine PromoTile::fetchFeed() {
    Ref<CanvasGroup>(Object().GetComponent<CanvasGroup>())->alpha = 0;
    auto feed = WebRequest::Get(PromoFeed::AddressFor(GetWorld(), crossPromoXMLUrlIOS, crossPromoXMLUrlWeb, crossPromoXMLUrlAndroid));
    co_await feed->Completion();
    if (!feed->Error().empty()) {
        GetWorld().Log(Describe().errorLine + feed->Error());
        co_return;
    }
    XmlDocument doc = PromoFeed::Parse(feed->Text());
    // The count comes first: AdvancePick() in ProcessGames() works with the countAds set here.
    ProcessGamesCount(doc.Select("games/count"));
    ProcessGames(doc.Select("games/game"));
}

void PromoTile::ProcessGamesCount(const std::vector<XmlNode>& nodes) { countAds = PromoFeed::ReadCount(nodes, countAds); }

void PromoTile::ProcessGames(const std::vector<XmlNode>& nodes) {
    Kind kind = Describe();
    PromoFeed::AdvancePick(*kind.pickGame, countAds);
    PromoFeed::ForEachPicked(nodes, *kind.pickGame, [&](const PromoFeed::Entry& e) {
        promoText = e.promoText;
        thumbURL = e.thumbURL;
        link = e.link;
        if (PromoFeed::NamesThisGame(link, GetWorld().GetDevice().bundleIdentifier)) {
            GetWorld().Log(kind.matchedLine);
            // Were the limit 3, the first two self picks in a row would fetch again and the third
            // would reset the count and stop.
            if (++selfPicks_ < PromoFeed::MaxSelfPicks(countAds)) StartRoutine(fetchFeed());
            else selfPicks_ = 0;   // the feed only offers this game: stay hidden until the next tap
            return false;
        }
        selfPicks_ = 0;
        GetWorld().Log("starting thumb setting : " + thumbURL);
        StartRoutine(setThumb());
        return true;
    });
}

Routine PromoTile::setThumb() {
    auto www = WebRequest::GetImage(thumbURL);
    co_await www->Completion();
    // An image that did not arrive in full leaves the tile at opacity 0, as fetchFeed() set it.
    if (www->Progress() == 1.0f) {
        www->ApplyTo(*promoImage);
        (*Describe().title)->text = promoText;
        Ref<CanvasGroup>(Object().GetComponent<CanvasGroup>())->alpha = 1;
    }
}

void PromoTile::goPromoGame() {
    // The link is opened before the new fetch, which goes on to replace it with the next pick.
    GetWorld().GetDevice().OpenUrl(link);
    StartRoutine(fetchFeed());
}

}  // namespace bd
