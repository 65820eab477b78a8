#pragma once
// The scene objects of the market run of level 8, as the level's task steps switch them.
// The holder registers itself on its first frame, so its level root must be active by then.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class level9newscript : public Script {
public:
    static Ref<level9newscript> instance;   // the holder registered last

    Ref<SceneObject> GarageCar;   // The family car parked at home; hidden when the mother boards.
    Ref<SceneObject> MarketCar;   // The family car parked at the market.
    Ref<SceneObject> MarketMomSpawn;   // Where the mother stands on arrival at the market.
    Ref<SceneObject> DummyFood1;   // The first item lying in the cart.
    Ref<SceneObject> DummyFood2;   // The second item lying in the cart.
    Ref<SceneObject> DummyCart;   // The cart standing in the market.
    Ref<SceneObject> PlayerCart;   // The cart the mother pushes.
    std::vector<Ref<SceneObject>> Level_Checkpoints;   // The task markers in task order.
    std::vector<Ref<SceneObject>> TaskObjects;   // Items shown in the mother's hands (elements 1 and 3).

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
