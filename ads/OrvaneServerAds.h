#pragma once
// The house-ads switch: reads the house-ads feed once per run and turns `adsEnabling` off when this
// game's entry says "false". On unless the server explicitly says so. One long-lived object, kept
// across scene loads; a duplicate in a later scene removes itself. No screen consults it yet.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/xml/Xml.h"

namespace bd {

class OrvaneServerAds : public Script {
public:
    OrvaneServerAds();
    static Ref<OrvaneServerAds> instance;
    // The switch (found in the loaded scenes and kept across loads when the handle is empty); nullptr when none.
    static OrvaneServerAds* Instance();

    bool adsEnabling = true;
    std::string promoText;   // the bundleId text of the entry examined last
    std::string adsValue;    // the adsEnabled text of this game's entry, once found
    std::string crossPromoXMLUrlIOS, crossPromoXMLUrlWeb, crossPromoXMLUrlAndroid;
    int countAds = 3;
    static double pickGame;   // class-wide scan position, 0 at launch, never reset

    void OnCreate() override;
    void OnFirstFrame() override;

private:
    Routine fetchFeed();
    void ProcessGamesCount(const std::vector<XmlNode>& nodes);
    void ProcessGames(const std::vector<XmlNode>& nodes);
};

}  // namespace bd
