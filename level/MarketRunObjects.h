#pragma once
// The scene objects of a market run (levels 0, 3 and 8), as the level's task steps switch them.
// Each of those levels has a holder class of its own (with its own class-wide instance) built on these.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class MarketRunObjects : public Script {
public:
    Ref<SceneObject> GarageCar;   // The family car parked at home; hidden when the mother boards.
    Ref<SceneObject> MarketCar;   // The family car parked at the market.
    Ref<SceneObject> MarketMomSpawn;   // Where the mother stands on arrival at the market.
    Ref<SceneObject> DummyFood1;   // The first item lying in the cart.
    Ref<SceneObject> DummyFood2;   // The second item lying in the cart.
    Ref<SceneObject> DummyCart;   // The cart standing in the market.
    Ref<SceneObject> PlayerCart;   // The cart the mother pushes.
    std::vector<Ref<SceneObject>> Level_Checkpoints;   // The task markers in task order.
    std::vector<Ref<SceneObject>> TaskObjects;   // Items shown in the mother's hands (elements 1 and 3).
};

}  // namespace bd
