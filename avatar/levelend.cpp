#include "avatar/levelend.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace bd {

// No tag test: the car or anything else arriving counts too.
void levelend::OnTriggerEnter(Collider& other) {
    if (other.Object().CompareTag("Finish")) GetWorld().Log("enter");
    kidjump->SetActive(true);
}

REGISTER_SCRIPT(levelend, BD_FIELDS(kidjump), BD_METHODS())

}  // namespace bd
