#pragma once
// A small in-screen promotion of another of the publisher's games (the icon): an image with the
// game's title from the promotion feed, which opens its store page when tapped. Invisible (its
// CanvasGroup at opacity 0) until an image has arrived. The pick position is class-wide, so each new
// screen with a PromoIcon continues the rotation where the previous one stopped.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Text.h"
#include "platform/xml/Xml.h"

namespace bd {

class PromoIcon : public Script {
public:
    PromoIcon();
    Ref<Text> gameName;
    std::string crossPromoXMLUrlIOS, crossPromoXMLUrlWeb, crossPromoXMLUrlAndroid;
    Ref<RawImage> promoImage;
    int countAds = 3;
    static double pickGame;   // class-wide pick position, 0 at launch

    void OnFirstFrame() override;
    void goPromoGame();

    const std::string& PickedLink() const { return link; }

private:
    Routine fetchFeed();
    Routine setThumb();
    void ProcessGamesCount(const std::vector<XmlNode>& nodes);
    void ProcessGames(const std::vector<XmlNode>& nodes);

    std::string promoText, thumbURL, link;
    int selfPicks_ = 0;   // fetches in a row that landed on this game itself
};

}  // namespace bd
