#pragma once
// The rider set-up of the bike mode: on the first frame only the chosen rider is shown and the bike
// camera follows it. The pick is 1-based and compared with 0-based positions, so the scene keeps
// the riders at positions 1 and up (position 0 is never chosen).
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/vehicle/VehicleCamera.h"

namespace bd {

class MSKExtensionMultiPlayerBike : public Script {
public:
    Ref<VehicleCamera> bikeCameraScript;
    std::vector<Ref<SceneObject>> players;   // the riders

    void OnFirstFrame() override;
};

}  // namespace bd
