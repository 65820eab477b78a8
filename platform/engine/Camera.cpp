/*
 * Finds the main camera by tag on each call and keeps no pointer to it, so a changed tag or
 * enabled flag counts at the next call.
 */
#include "platform/engine/Camera.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

namespace {
const char* const kMainCameraTag = "MainCamera";
}

bool Camera::IsMain() const { return Object().CompareTag(kMainCameraTag); }

Camera* MainCamera(World& world) {
    for (SceneObject* o : world.FindAllWithTag(kMainCameraTag))
        for (Camera* c : o->GetComponents<Camera>())
            if (c->Enabled()) return c;
    return nullptr;
}

REGISTER_COMPONENT(Camera, BD_FIELDS(fieldOfView, near, far), BD_METHODS());

}  // namespace bd
