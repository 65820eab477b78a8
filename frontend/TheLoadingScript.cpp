#include "frontend/TheLoadingScript.h"

#include "platform/engine/Registry.h"
#include "platform/engine/World.h"

namespace bd {

Ref<TheLoadingScript> TheLoadingScript::instance;

void TheLoadingScript::OnCreate() { instance = this; }

void TheLoadingScript::OnFirstFrame() { StartRoutine(FakeLoading()); }

Routine TheLoadingScript::FakeLoading() {
    co_await Wait(1.5f);
    float value = 0.1f;   // single precision on purpose: the tenth sum is 1.0000001, past full
    co_await Wait(0.05f);
    for (;;) {
        loadingslider->SetValue(value);
        value += 0.1f;
        if (value > 1) {
            GetWorld().LoadScene(SceneIndex);   // read now: others may change it while the bar runs
            co_return;
        }
        co_await Wait(0.05f);
    }
}

REGISTER_SCRIPT(TheLoadingScript, BD_FIELDS(loadingslider, SceneIndex), BD_METHODS());

}  // namespace bd
