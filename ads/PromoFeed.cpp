/*
 * Supplies the parsing and picking steps of the feed readers. A reader chooses an address, parses
 * the reply, reads the count, and then advances and applies its pick. The functions keep no state:
 * position and count belong to the caller and are passed in each time.
 */
#include "ads/PromoFeed.h"

#include <cctype>
#include <climits>

#include "platform/engine/AppConfig.h"
#include "platform/engine/World.h"

namespace bd {

namespace PromoFeed {

std::string PromoHost() { return AppSetting("promoHost"); }
std::string HouseAdsHost() { return AppSetting("houseAdsHost"); }

// Returns a reference to one of its arguments, so those strings must outlive the result. Platform
// names are matched exactly, including case.
const std::string& AddressFor(World& world, const std::string& ios, const std::string& web, const std::string& android) {
    const std::string& platform = world.GetDevice().platform;
    if (platform == "Android") return android;
    if (platform == "iPhone") return ios;
    return web;
}

// Translates the parser's exception so that callers see a single error type for bad feeds.
XmlDocument Parse(const std::string& text) {
    try {
        return XmlDocument::Parse(text);
    } catch (const XmlError& e) {
        throw FeedError(e.what());
    }
}

int ReadId(const XmlNode& node) {
    std::optional<std::string> id = node.Attribute("id");
    if (!id) throw FeedError("a <" + node.Name() + "> has no id");
    // Surrounding blanks and one sign are allowed, then decimal digits only.
    const std::string& s = *id;
    size_t i = 0, end = s.size();
    while (i < end && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    while (end > i && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    bool negative = false;
    if (i < end && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // Catches an empty id, one made of blanks, and a lone sign.
    if (i == end) throw FeedError("the id \"" + s + "\" is not a number");
    long value = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) throw FeedError("the id \"" + s + "\" is not a number");
        value = value * 10 + (s[i] - '0');
        // Stopping here keeps long digit strings from overflowing value. 32768 itself is let
        // through because "-32768" is valid; without the minus sign the range check below rejects
        // it.
        if (value > 32768) break;
    }
    if (negative) value = -value;
    if (i < end || value < -32768 || value > 32767) throw FeedError("the id \"" + s + "\" is out of the 16-bit range");
    return static_cast<int>(value);
}

// Without any count element the caller's present value is returned unchanged.
int ReadCount(const std::vector<XmlNode>& counts, int countAds) {
    for (const XmlNode& c : counts) countAds = ReadId(c);
    return countAds;
}

std::string Text(const XmlNode& game, const char* child) {
    std::optional<std::string> t = game.ChildText(child);
    if (!t) throw FeedError(std::string("a picked <game> has no <") + child + ">");
    return *t;
}

// With a count of 3, position 3 goes back to 1. If the count shrinks to 2 while the position is 3,
// the next pick is also 1.
void AdvancePick(double& pickGame, int countAds) {
    if (pickGame < countAds) pickGame += 1;
    else pickGame = 1;
}

// Every visited entry needs a valid id, even one that is not picked. The three texts are read
// before the callback runs, so it never sees a partial entry.
void ForEachPicked(const std::vector<XmlNode>& games, double pickGame, const std::function<bool(const Entry&)>& picked) {
    for (const XmlNode& game : games) {
        if (ReadId(game) != pickGame) continue;
        Entry e{Text(game, "promoText"), Text(game, "thumbURL"), Text(game, "Link")};
        if (!picked(e)) return;
    }
}

// The identifier may sit inside a longer link, hence the search. The empty check is needed because
// find would report an empty string as present in any text.
bool NamesThisGame(const std::string& text, const std::string& bundleIdentifier) {
    return !bundleIdentifier.empty() && text.find(bundleIdentifier) != std::string::npos;
}

}  // namespace PromoFeed

}  // namespace bd
