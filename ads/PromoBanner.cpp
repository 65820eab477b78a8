/*
 * Starts the banner's own rotation at 0 and registers its fields and goPromoGame with the engine.
 */
#include "ads/PromoBanner.h"

#include "platform/engine/SceneObject.h"

namespace bd {

double PromoBanner::pickGame = 0;

REGISTER_SCRIPT(PromoBanner,
                BD_FIELDS(bannerText, crossPromoXMLUrlIOS, crossPromoXMLUrlWeb, crossPromoXMLUrlAndroid, promoImage, countAds),
                BD_METHODS(goPromoGame));

}  // namespace bd
