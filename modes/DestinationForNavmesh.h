#pragma once
// Sends its object's navigation agent to a point on the first frame.
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class DestinationForNavmesh : public Script {
public:
    Ref<SceneObject> destinationPoint;

    void OnFirstFrame() override;
};

}  // namespace bd
