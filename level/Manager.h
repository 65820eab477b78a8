#pragma once
// The controller of one story level: reads the chosen level, holds the level's progress (task step,
// boxes, carrying, mother or car), runs the level's buttons and ends the level as complete or failed.
// The task steps of every level are data in level/TaskTables.h; the routine that plays them is here.
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace bd {

struct TaskAction;

class Manager : public Script {
public:
    static constexpr int kStoryLevels = 10;
    static Ref<Manager> instance;   // the manager created last; empty once it is destroyed

    Ref<Animator> PlayerAnim;
    int CurrentLevel = 0;
    Ref<SceneObject> Complete;
    Ref<SceneObject> failed;
    Ref<SceneObject> pause;
    Ref<SceneObject> pause2;
    Ref<SceneObject> DriveCarbtn;
    Ref<SceneObject> pickup_box_btn;
    Ref<SceneObject> drop_box_btn;
    Ref<SceneObject> MotherControls;
    Ref<SceneObject> CarControls;
    Ref<SceneObject> LoadingImage;
    bool Carrying = false;
    std::vector<Ref<SceneObject>> BoxesPickedArray;
    std::vector<Ref<SceneObject>> BoxesDropedArray;
    int BoxGrabCount = 0;
    int BoxDropCount = 0;
    Ref<SceneObject> Player_Box;
    Ref<SceneObject> carplaer;
    int TaskCounter = 0;
    Ref<SceneObject> CurrentTrigger;
    Ref<SceneObject> CarCam;
    Ref<SceneObject> TPCam;
    bool NextisLast = false;
    Ref<SceneObject> CarUI;
    Ref<SceneObject> Env;

    void OnCreate() override;
    void OnFirstFrame() override;

    // Buttons.
    void PauseGame();
    void PauseGame2();
    void ResumeGame();
    void ObjectivesOk();
    void restart();
    void home();
    void levelSelection();
    void wakupeveryone();
    void DriveCar();
    void DriveOutCar();
    void PickUpBox();
    void DropBox();
    void CheckTaskManager();

    // Called by other scripts.
    void LevelComplete(int i);   // a finish volume: i seconds, then the complete panel
    void LevelCompleteMethod();
    void LevelFail();

private:
    // Set once a complete sequence has begun: from then on the level cannot fail (a countdown
    // restarted under the complete panel would otherwise show the failed panel over it).
    bool completed_ = false;
    Routine wait(int i);
    Routine levelcomplete_co();
    Routine pickbox_co();
    Routine dropbox_co();
    Routine CheckTaskManager_CO();

    // The mother onto the marker she used (or the level's stand-in for the first task).
    void SetPosRot();
    // The placement rule with any source: her x and z become the source's, her heading and roll too.
    void PlaceMotherAt(const SceneObject& source);
    void Perform(const TaskAction& action, Component& set);
    void Fade();   // the short dip to black of getting in and out of the car
};

}  // namespace bd
// interface ready
