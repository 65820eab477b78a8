#pragma once
// What the four feed readers share: the publisher's XML feed (root `games`, `games/count` with an
// `id`, `games/game` entries with an `id` and the texts promoText, thumbURL, Link, bundleId,
// adsEnabled), the address chosen by platform, and the rotating pick of the promotion scripts.
//
// Ids are decimal integers in the 16-bit signed range. A malformed document, an entry without an id,
// a bad id or a picked entry missing a text throws FeedError: the reader's routine ends there (one
// error line) with what was picked up to that point kept.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/xml/Xml.h"

namespace bd {

class World;

class FeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace PromoFeed {

inline constexpr const char* kGooglePath = "/Int_Feat_Google.xml";
inline constexpr const char* kApplePath = "/Int_Feat_Apple.xml";
inline constexpr const char* kHouseAdsPath = "/Ads_iOS.xml";

// The promotion host (app setting "promoHost") and the house-ads host ("houseAdsHost").
std::string PromoHost();
std::string HouseAdsHost();

// Android uses `android`, iPhone `ios`, every other platform `web`.
const std::string& AddressFor(World& world, const std::string& ios, const std::string& web, const std::string& android);

// The parsed document; throws FeedError when it is not well-formed.
XmlDocument Parse(const std::string& text);
// The entry's `id` attribute as a 16-bit signed integer; throws FeedError when missing or bad.
int ReadId(const XmlNode& node);
// Every `games/count` overwrites the count, so the last one counts.
int ReadCount(const std::vector<XmlNode>& counts, int countAds);
// The whole inner text of the entry's child element; throws FeedError when the entry lacks it.
std::string Text(const XmlNode& game, const char* child);

// The class-wide pick position: 1, 2, ..., countAds, 1, ...
void AdvancePick(double& pickGame, int countAds);

struct Entry {
    std::string promoText, thumbURL, link;
};
// Goes through the entries in document order; each whose id equals `pickGame` is read and handed to
// `picked`, which returns false to stop going through the entries.
void ForEachPicked(const std::vector<XmlNode>& games, double pickGame, const std::function<bool(const Entry&)>& picked);

// Whether a link or bundle text names this game; an empty bundle identifier names nothing.
bool NamesThisGame(const std::string& text, const std::string& bundleIdentifier);

// How many fetches in a row may land on this game itself before the reader stops fetching: one full
// cycle of the count, so a feed that only advertises this game never loops.
inline int MaxSelfPicks(int countAds) { return countAds > 1 ? countAds : 1; }

}  // namespace PromoFeed

}  // namespace bd
