#pragma once
// On the mother's camera: whatever solid stands between the camera and her head or her ankles (a
// wall end the camera was not pulled in front of, a wall top it looks over, a tall shelf, a tree)
// fades out while it is in the way and fades back in when the view is clear. Only drawing changes.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class Renderer;
class SceneObject;

class CameraSeeThrough : public Script {
public:
    Ref<SceneObject> target;    // the point to keep in sight (her head)
    Ref<SceneObject> subject;   // her own object: its colliders are never in the way
    float fadedAlpha = 0.3f;    // opacity of what is in the way
    float fadeSpeed = 4;        // opacity per second, both ways

    void OnAfterFrame() override;
    void OnDisable() override;

private:
    struct Faded {
        Ref<Renderer> renderer;
        bool inTheWay = false;
    };
    std::vector<Faded> faded_;
};

}  // namespace bd
