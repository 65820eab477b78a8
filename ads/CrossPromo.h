#pragma once
// The publisher's own full-screen ad (the facade's ORVANEINTERSTITIAL): the title and image of another
// of the publisher's games from the promotion feed, a button to its store page and a close button.
// Hidden until the facade asks it to show; each close fetches the feed again and picks the next game.
//
// Scene structure: this object has a CanvasGroup and sits under an object with the Canvas; the title
// label and the image are below it (or the objects named "_t8t_title" and "_promo512"), and two
// buttons call goPromoGame and closePromoGame.
#include <memory>
#include <string>

#include "platform/engine/Canvas.h"
#include "platform/engine/Component.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Text.h"
#include "platform/engine/WebRequest.h"
#include "platform/xml/Xml.h"

namespace bd {

class CrossPromo : public Script {
public:
    CrossPromo();
    std::string crossPromoXMLUrlIOS, crossPromoXMLUrlWeb, crossPromoXMLUrlAndroid;
    Ref<Text> txtTitle;
    Ref<RawImage> imgPromo512;
    int countAds = 3;
    static double pickGame;   // class-wide pick position, 0 at launch

    void OnFirstFrame() override;

    void showTessikAds();
    void requestTessikAds();
    void goPromoGame();
    void closePromoGame();

    // What the tests and the driver look at.
    bool Network() const { return network; }
    const std::string& PickedLink() const { return link; }
    const std::string& PickedText() const { return promoText; }

private:
    Routine fetchFeed();
    Routine setThumb();
    void ProcessGamesCount(const std::vector<XmlNode>& nodes);
    void ProcessGames(const std::vector<XmlNode>& nodes);

    std::string promoText, thumbURL, link;
    std::shared_ptr<WebRequest> www;
    Ref<Canvas> thisCanv;
    bool network = false;
    int selfPicks_ = 0;   // fetches in a row that landed on this game itself
};

}  // namespace bd
