#include "avatar/destroyAndpoint.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace bd {

// Anything entering sets it off; a second entry during the cut-scene starts a second wait.
void destroyAndpoint::OnTriggerEnter(Collider& other) {
    nextCube->SetActive(true);
    if (cutscene) {
        cutscene->SetActive(true);
        Dog->SetActive(false);
        StartRoutine(cutscene_co());
    } else {
        GetWorld().Destroy(Object());
    }
}

Routine destroyAndpoint::cutscene_co() {
    co_await Wait(20);
    camera->SetActive(false);
    GetWorld().Destroy(Object());
}

REGISTER_SCRIPT(destroyAndpoint, BD_FIELDS(nextCube, cutscene, Dog, camera), BD_METHODS())

}  // namespace bd
