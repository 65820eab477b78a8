#pragma once
// Frames a story level: the objective, the level's content and start point, the outfit, level 7's
// night, the frozen start until the objectives are confirmed, the countdown and the revive.
// Child L of this object is the content of level L.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Text.h"

namespace bd {

class LevelHandler : public Script {
public:
    static Ref<LevelHandler> instance;

    std::string top;        // outfit materials by name; only blueTop is ever put on
    std::string blueTop;
    std::string bottom;
    Ref<SceneObject> Player;        // child 0 carries the skinned mesh that gets the outfit
    Ref<SceneObject> Spawnpoints;   // child L: where level L starts
    int level = 0;
    int currentLevelTime = 0;       // whole seconds left
    std::vector<int> levelTimings;
    Ref<Text> timebar;
    std::vector<std::string> objectives;
    Ref<Text> ObjectiveText;
    Ref<SceneObject> LevelFail;     // the failed panel, the same one the level controller shows
    Ref<SceneObject> ConnectInternet;
    std::string skybox;             // level 7's sky
    Ref<SceneObject> light;         // off in level 7
    Ref<SceneObject> Arrow;
    Ref<Text> MainObjectiveText;
    Ref<Text> MainObjectiveText2;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    void startTimer();
    void timeChekker();
    void Revive();
    std::string FormatSeconds(float elapsed);

private:
    Routine wait();
};

}  // namespace bd
