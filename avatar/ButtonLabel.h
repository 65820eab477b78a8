#pragma once
// What a task marker's button says while it is this marker's: the step's own words ("Sit down",
// "Take the apples"). Several markers share one on-screen button, so the marker the mother stands
// in writes its label onto it.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class ButtonLabel : public Script {
public:
    std::string label;
    Ref<SceneObject> button;   // empty: the interact button of this object's task marker

    void OnFrame() override;
    // The button this label goes on.
    SceneObject* Button() const;
};

}  // namespace bd
