#pragma once
// The promotion banner: a promoted game's picture and title (see PromoTile). Its pick position is
// class-wide, so each new screen with a banner continues the rotation where the previous one stopped.
#include "ads/PromoTile.h"

namespace bd {

class PromoBanner : public PromoTile {
public:
    Ref<Text> bannerText;
    static double pickGame;   // class-wide pick position, 0 at launch

protected:
    Kind Describe() override { return {&pickGame, &bannerText, "Tessik icon ERROR: ", "tessik icon name matched"}; }
};

}  // namespace bd
