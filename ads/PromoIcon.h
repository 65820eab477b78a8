#pragma once
// The promotion icon: a promoted game's picture and name (see PromoTile). Its pick position is
// class-wide and separate from the banner's, so each new screen with an icon continues its own rotation.
#include "ads/PromoTile.h"

namespace bd {

class PromoIcon : public PromoTile {
public:
    Ref<Text> gameName;
    static double pickGame;   // class-wide pick position, 0 at launch

protected:
    Kind Describe() override { return {&pickGame, &gameName, "ICON ERROR: ", "ICON name matched"}; }
};

}  // namespace bd
