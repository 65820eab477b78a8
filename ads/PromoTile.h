#pragma once
// What the promotion banner and the promotion icon share: an image with a promoted game's title from
// the promotion feed, which opens its store page when tapped, invisible (its CanvasGroup at opacity 0)
// until an image has arrived. Each kind keeps its own class-wide pick position and log texts.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Text.h"
#include "platform/xml/Xml.h"

namespace bd {

class PromoTile : public Script {
public:
    PromoTile();
    std::string crossPromoXMLUrlIOS, crossPromoXMLUrlWeb, crossPromoXMLUrlAndroid;
    Ref<RawImage> promoImage;
    int countAds = 3;

    void OnFirstFrame() override;
    void goPromoGame();

    const std::string& PickedLink() const { return link; }

protected:
    struct Kind {
        double* pickGame;            // the class-wide pick position of this kind
        Ref<Text>* title;            // the kind's own title field
        const char* errorLine;       // written before a failed feed's error text
        const char* matchedLine;     // written when the pick names this game itself
    };
    virtual Kind Describe() = 0;

private:
    Routine fetchFeed();
    Routine setThumb();
    void ProcessGamesCount(const std::vector<XmlNode>& nodes);
    void ProcessGames(const std::vector<XmlNode>& nodes);

    std::string promoText, thumbURL, link;
    int selfPicks_ = 0;   // fetches in a row that landed on this game itself
};

}  // namespace bd
