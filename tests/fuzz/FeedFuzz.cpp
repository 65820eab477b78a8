// The publisher's feed as a hostile or broken server could send it: parsed, then read the way the
// promotion scripts read it (the count, the rotating picks, each picked entry's texts and links).
#include <cstdint>
#include <string>

#include "ads/PromoFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        bd::XmlDocument doc = bd::PromoFeed::Parse(text);
        int count = bd::PromoFeed::ReadCount(doc.Select("games/count"), 0);
        std::vector<bd::XmlNode> games = doc.Select("games/game");
        double pick = 0;
        for (int round = 0; round < 4; ++round) {
            bd::PromoFeed::AdvancePick(pick, count);
            bd::PromoFeed::ForEachPicked(games, pick, [](const bd::PromoFeed::Entry& e) {
                bd::PromoFeed::NamesThisGame(e.link, "com.example.busyday");
                return !bd::PromoFeed::NamesThisGame(e.thumbURL, "");
            });
        }
        for (const bd::XmlNode& g : games) {
            g.InnerText();
            g.ChildText("adsEnabled");
            g.Attribute("id");
        }
    } catch (const bd::FeedError&) {
    } catch (const bd::XmlError&) {
    }
    return 0;
}
