/*
 * Decides one flag from the house-ads feed. OnCreate settles which object is the long-lived one,
 * and OnFirstFrame starts the fetch, whose entries are scanned for this game's bundle identifier.
 * A failed download ends the routine before the flag is touched, so ads stay as they were.
 */
#include "ads/OrvaneServerAds.h"

#include "ads/PromoFeed.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/WebRequest.h"
#include "platform/engine/World.h"

namespace bd {

Ref<OrvaneServerAds> OrvaneServerAds::instance;
double OrvaneServerAds::pickGame = 0;

// The three addresses start out identical, so the platform choice in AddressFor matters only once
// one of these fields is changed.
OrvaneServerAds::OrvaneServerAds()
    : crossPromoXMLUrlIOS(PromoFeed::HouseAdsHost() + PromoFeed::kHouseAdsPath),
      crossPromoXMLUrlWeb(PromoFeed::HouseAdsHost() + PromoFeed::kHouseAdsPath),
      crossPromoXMLUrlAndroid(PromoFeed::HouseAdsHost() + PromoFeed::kHouseAdsPath) {}

// Covers callers that ask before the object's OnCreate has run. Without a world, or without such
// an object in it, the handle stays empty and the result is nullptr.
OrvaneServerAds* OrvaneServerAds::Instance() {
    if (!instance) {
        if (World* w = World::CurrentOrNull()) {
            if (OrvaneServerAds* found = w->FindObjectOfType<OrvaneServerAds>()) {
                instance = found;
                w->KeepAcrossLoads(found->Object());
            }
        }
    }
    return instance.Get();
}

void OrvaneServerAds::OnCreate() {
    adsEnabling = true;
    // The first object takes the handle. If Instance() already found this one, neither branch
    // runs, because it has been registered and kept by then.
    if (!instance) {
        instance = this;
        GetWorld().KeepAcrossLoads(Object());
    } else if (instance.Get() != this) {
        GetWorld().Destroy(Object());
    }
}

void OrvaneServerAds::OnFirstFrame() { StartRoutine(fetchFeed()); }

Routine OrvaneServerAds::fetchFeed() {
    auto feed = WebRequest::Get(PromoFeed::AddressFor(GetWorld(), crossPromoXMLUrlIOS, crossPromoXMLUrlWeb, crossPromoXMLUrlAndroid));
    co_await feed->Completion();
    if (!feed->Error().empty()) {
        GetWorld().Log("Tessik icon ERROR: " + feed->Error());
        co_return;
    }
    XmlDocument doc = PromoFeed::Parse(feed->Text());
    ProcessGamesCount(doc.Select("games/count"));
    ProcessGames(doc.Select("games/game"));
}

void OrvaneServerAds::ProcessGamesCount(const std::vector<XmlNode>& nodes) {
    countAds = PromoFeed::ReadCount(nodes, countAds);
}

// Unlike the promotion pick, the position moves once per entry, so it walks along with ids
// numbered 1, 2, 3 in document order. An entry whose id differs from the position is skipped
// without reading its texts.
void OrvaneServerAds::ProcessGames(const std::vector<XmlNode>& nodes) {
    const std::string& bundle = GetWorld().GetDevice().bundleIdentifier;
    for (const XmlNode& game : nodes) {
        if (pickGame < countAds) pickGame += 1;   // stops at the count, no wrap-around
        GetWorld().Log("id : " + std::to_string(static_cast<long long>(pickGame)));
        if (PromoFeed::ReadId(game) != pickGame) continue;
        promoText = PromoFeed::Text(game, "bundleId");
        if (PromoFeed::NamesThisGame(promoText, bundle)) {
            GetWorld().Log("Bundle Identifier matched");
            adsValue = PromoFeed::Text(game, "adsEnabled");
            // The comparison is exact: "false" turns ads off, while "False" or an empty text
            // leaves them on.
            adsEnabling = adsValue != "false";
            return;
        }
        GetWorld().Log("finding next game id");
        GetWorld().Log("game not found so enablind default ads true");
        adsEnabling = true;
    }
}

REGISTER_SCRIPT(OrvaneServerAds,
                BD_FIELDS(adsEnabling, promoText, adsValue, crossPromoXMLUrlIOS, crossPromoXMLUrlWeb, crossPromoXMLUrlAndroid,
                          countAds),
                BD_METHODS());

}  // namespace bd
