#pragma once
// The fake loading bar of every loading panel. Activating the panel starts it: after a pause the bar
// fills in tenths and then loads the scene of build index `SceneIndex`, read only at the end.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Slider.h"

namespace bd {

class TheLoadingScript : public Script {
public:
    static Ref<TheLoadingScript> instance;   // the bar created last

    Ref<Slider> loadingslider;
    int SceneIndex = 0;

    void OnCreate() override;
    void OnFirstFrame() override;

private:
    Routine FakeLoading();
};

}  // namespace bd
// interface ready
