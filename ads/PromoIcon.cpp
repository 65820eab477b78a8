/*
 * Starts the icon's own rotation at 0 and registers its fields and goPromoGame with the engine.
 */
#include "ads/PromoIcon.h"

#include "platform/engine/SceneObject.h"

namespace bd {

double PromoIcon::pickGame = 0;

REGISTER_SCRIPT(PromoIcon,
                BD_FIELDS(gameName, crossPromoXMLUrlIOS, crossPromoXMLUrlWeb, crossPromoXMLUrlAndroid, promoImage, countAds),
                BD_METHODS(goPromoGame));

}  // namespace bd
