#pragma once
// The main-menu controller that starts the menu music and leads to the character and vehicle
// selection screens. The back key quits the game.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class mainMenuScript : public Script {
public:
    Ref<SceneObject> Loading;   // a cover shown while a scene loads by name

    void OnFirstFrame() override;
    void OnFrame() override;

    void play();       // character selection ("PlayerSelection")
    void Trucks();     // vehicle selection ("TruckSelection")
    void moreApps();   // the publisher's page on the store
};

}  // namespace bd
