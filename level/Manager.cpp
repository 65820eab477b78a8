/*
 * Runs a story level from its buttons to its end. DriveCar and DriveOutCar lead to
 * CheckTaskManager, whose routine plays one table row through Perform and lights the next marker;
 * TaskCounter links those steps. The tables name fields that are looked up in the level's object
 * set, which must have registered itself first. Boxes have their own pick and drop routines, which
 * share Carrying and BoxGrabCount. completed_ decides between finishing and running out of time:
 * once it is set, LevelFail does nothing.
 */
#include "level/Manager.h"

#include <string>

#include "ads/ToplarkSdk.h"
#include "avatar/EnemyAI.h"
#include "avatar/HusbandIntoCar.h"
#include "frontend/TheLoadingScript.h"
#include "level/Level10_script.h"
#include "level/TaskTables.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"
#include "platform/fade/ScreenFade.h"
#include "platform/minimap/MinimapMarker.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"

namespace bd {

Ref<Manager> Manager::instance;

namespace {

// A component the scene must provide; its absence ends the handler with one error line.
template <class T>
T& Need(SceneObject& o, const char* what) {
    if (T* t = o.GetComponent<T>()) return *t;
    throw EmptyReference(o.Path() + " has no " + what);
}

// The object set's fields by the names the task tables use.
Ref<SceneObject>& ObjectOf(Component& set, const char* name) {
    // Finds the field by its registered name, so renaming a field or leaving it out of BD_FIELDS
    // breaks a task step only when that step runs. The kind is checked first because the cast
    // takes the address at its word.
    const FieldInfo* f = set.Type().FindField(name);
    if (!f || f->kind != FieldKind::ObjectRef) throw std::out_of_range(set.Type().name + " has no object " + name);
    return *static_cast<Ref<SceneObject>*>(f->address(&set));
}

std::vector<Ref<SceneObject>>& ListOf(Component& set, const char* name) {
    const FieldInfo* f = set.Type().FindField(name);
    if (!f || f->kind != FieldKind::List || f->element->kind != FieldKind::ObjectRef)
        throw std::out_of_range(set.Type().name + " has no list " + name);
    return *static_cast<std::vector<Ref<SceneObject>>*>(f->address(&set));
}

Component& ObjectSetOf(const LevelTasks& tasks, int level) {
    Component* set = tasks.objectSet();
    // A level whose object set never registered (its root was never active) cannot run its steps.
    if (!set) throw EmptyReference("the object set of level " + std::to_string(level) + " is not registered");
    return *set;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void Manager::OnCreate() {
    Env->SetActive(true);
    instance = this;
    // A store from an older or damaged install may name a level that is not one of the ten: it is
    // mended to the first one here, before any script of the level reads it.
    SettingsStore& settings = GetWorld().Settings();
    if (int stored = settings.GetInt("SelectedLevel"); stored < 0 || stored >= kStoryLevels) {
        GetWorld().Log("SelectedLevel " + std::to_string(stored) + " is not a story level; the first level is played");
        settings.SetInt("SelectedLevel", 0);
    }
    // Read after the mending, so the value lies between 0 and kStoryLevels - 1 here.
    CurrentLevel = settings.GetInt("SelectedLevel");
    PlayerAnim->Object().SetActive(true);
    ToplarkSdk::RequestHideBanner();
}

void Manager::OnFirstFrame() { ToplarkSdk::RequestSequence(1); }

// ---------------------------------------------------------------- buttons

void Manager::PauseGame() {
    pause->SetActive(true);
    GetWorld().SetTimeScale(0);
    GetWorld().SetListenerVolume(0);
    ToplarkSdk::RequestSequence(2);
}

void Manager::PauseGame2() {
    pause2->SetActive(true);
    GetWorld().SetTimeScale(0);
    GetWorld().SetListenerVolume(0);
    ToplarkSdk::RequestSequence(2);
}

void Manager::ResumeGame() {
    pause->SetActive(false);
    pause2->SetActive(false);
    GetWorld().SetTimeScale(1);
    GetWorld().SetListenerVolume(1);
}

void Manager::ObjectivesOk() {
    GetWorld().SetTimeScale(1);
    GetWorld().SetListenerVolume(1);
}

void Manager::restart() { GetWorld().LoadScene(4); }

void Manager::home() {
    LoadingImage->SetActive(true);
    TheLoadingScript::instance->SceneIndex = 2;   // the bar reads its index only when it is full
    GetWorld().SetTimeScale(1);
    GetWorld().SetListenerVolume(1);
}

void Manager::levelSelection() { GetWorld().LoadScene(3); }

void Manager::wakupeveryone() {
    for (SceneObject* o : GetWorld().FindAllWithTag("wakeup"))
        if (Animator* a = o->GetComponent<Animator>()) a->SetBool("wakeup", true);
}

void Manager::Fade() {
    ScreenFade::RequestFadeIn(GetWorld(), 1);
    ScreenFade::RequestFadeOut(GetWorld(), 1);
}

void Manager::DriveCar() {
    // An inactive mother means she is already driving, so a repeated press does not run the step
    // twice.
    if (!MotherControls->ActiveSelf()) return;
    MotherControls->SetActive(false);
    CarControls->SetActive(true);
    CarCam->SetActive(true);
    Fade();
    TPCam->SetActive(false);
    switch (CurrentLevel) {
        // Boarding in level 2 changes the controls and cameras but advances no task step.
        case 2: break;
        case 9:
            Level10_script::instance->GarageCar->SetActive(false);
            CheckTaskManager();
            break;
        default: CheckTaskManager(); break;
    }
}

void Manager::DriveOutCar() {
    if (MotherControls->ActiveSelf()) return;
    // With NextisLast set the mother stays in the car, but the step below still runs in the levels
    // listed.
    if (!NextisLast) {
        MotherControls->SetActive(true);
        CarControls->SetActive(false);
        CarCam->SetActive(false);
        Fade();
        TPCam->SetActive(true);
    }
    if (CurrentLevel == 0 || CurrentLevel == 3 || CurrentLevel == 8 || CurrentLevel == 9) CheckTaskManager();
}

void Manager::PickUpBox() { StartRoutine(pickbox_co()); }

void Manager::DropBox() { StartRoutine(dropbox_co()); }

void Manager::CheckTaskManager() {
    // Switched off before the routine's first wait, so GuideTarget counts the marker as spent from
    // now on. Without a box collider Need throws and no step starts.
    Need<BoxCollider>(*CurrentTrigger, "box collider").SetEnabled(false);
    StartRoutine(CheckTaskManager_CO());
}

// ---------------------------------------------------------------- completion and failure

void Manager::LevelComplete(int i) {
    for (SceneObject* o : GetWorld().FindAllWithTag("complete"))
        if (Animator* a = o->GetComponent<Animator>()) a->SetBool("cry", true);
    StartRoutine(wait(i));
}

void Manager::LevelCompleteMethod() { StartRoutine(levelcomplete_co()); }

void Manager::LevelFail() {
    // The countdown calls this too; a level finished in its last seconds must not turn into a
    // failure while its complete panel is still delayed.
    if (completed_) return;
    CarUI->SetActive(false);
    GetWorld().SetTimeScale(0);
    GetWorld().SetListenerVolume(0);
    failed->SetActive(true);
    ToplarkSdk::RequestSequence(2);
}

Routine Manager::wait(int i) {
    completed_ = true;
    co_await Wait(static_cast<float>(i));
    Complete->SetActive(true);
    GetWorld().SetTimeScale(0);
    GetWorld().SetListenerVolume(0);
    SettingsStore& settings = GetWorld().Settings();
    int s = settings.GetInt("SelectedLevel");
    // Stored progress is only raised here: finishing level 2 turns a 2 into 3, while a stored 5
    // stays 5.
    if (settings.GetInt("Level") < s + 1) settings.SetInt("Level", s + 1);
    GetWorld().Log("levelcomplete");
}

Routine Manager::levelcomplete_co() {
    completed_ = true;
    // Unlike wait, this writes one flag per level: CurrentLevel 2 sets "Level3" to 1. It is stored
    // before the two-second delay, so leaving meanwhile keeps it.
    GetWorld().Settings().SetInt("Level" + std::to_string(CurrentLevel + 1), 1);
    CarUI->SetActive(false);
    co_await Wait(2);
    Complete->SetActive(true);
    GetWorld().SetTimeScale(0);
    GetWorld().SetListenerVolume(0);
    GetWorld().Log("levelcomplete");
    ToplarkSdk::RequestSequence(2);
}

// ---------------------------------------------------------------- boxes

Routine Manager::pickbox_co() {
    PlayerAnim->Play("PickupBox");
    co_await Wait(0.8f);
    // Set together with the visible box, after the 0.8 seconds; from then on GuideTarget looks for
    // drop places.
    Carrying = true;
    Player_Box->SetActive(true);
    // One index serves both arrays, so entry n of the picked list belongs to entry n of the
    // dropped list; at throws when BoxGrabCount is past the end.
    BoxesPickedArray.at(BoxGrabCount)->SetActive(false);
    BoxesDropedArray.at(BoxGrabCount)->SetActive(true);
}

Routine Manager::dropbox_co() {
    // Cleared at the start, unlike in pickbox_co, so the guide turns to pick-up places while the
    // box is still being put down.
    Carrying = false;
    PlayerAnim->Play("Dropbox");
    co_await Wait(0.8f);
    SceneObject& place = *BoxesDropedArray.at(BoxGrabCount);
    SceneObject& standing = place.GetChild(0);
    Player_Box->SetActive(false);
    standing.SetActive(true);
    place.GetChild(1).SetActive(false);
    // Must follow GetChild(1), whose index would shift once child 0 is detached, and precede
    // switching off place, which would hide the box with it.
    standing.SetParent(nullptr);   // stays where it stands
    place.SetActive(false);
    // The count is compared before it goes up, so the drops see 0, 1 and 2; a fourth sees 3 and
    // does not complete the level again.
    if (BoxDropCount++ == 2) {     // the third box put down
        LevelCompleteMethod();
        GetWorld().Log("Level Complete");
    }
}

// ---------------------------------------------------------------- task steps

Routine Manager::CheckTaskManager_CO() {
    // 1. The marker's minimap icon goes out; a marker without one is fine.
    if (SceneObject* marker = CurrentTrigger.Get())
        if (MinimapMarker* icon = marker->GetComponent<MinimapMarker>()) icon->active = false;
    // 2. The shortest wait: the rest runs on a later frame.
    co_await Wait(1e-22f);
    // 3.
    CurrentTrigger->SetActive(false);

    if (const LevelTasks* tasks = TasksOf(CurrentLevel)) {
        Component& set = ObjectSetOf(*tasks, CurrentLevel);
        // 4. The row of this step.
        const int k = TaskCounter;
        // Past the last row there are no actions, but the next marker is still lit if there is
        // one.
        if (k >= 0 && k < static_cast<int>(tasks->rows.size())) {
            const TaskRow& row = tasks->rows[k];
            // Moves her before the animation starts, and while TaskCounter still has this step's
            // number, which SetPosRot relies on.
            if (row.placement == Placement::Spot) SetPosRot();
            if (row.animation) PlayerAnim->Play(row.animation);
            if (row.wait != kNoWait) co_await Wait(row.wait);
            for (const TaskAction& action : row.actions) Perform(action, set);
        }
        // 5. Light the next marker; an empty or missing one leaves the step where it is.
        std::vector<Ref<SceneObject>>& markers = ListOf(set, "Level_Checkpoints");
        if (TaskCounter >= 0 && TaskCounter < static_cast<int>(markers.size()))
            if (SceneObject* next = markers[TaskCounter].Get()) {
                // With TaskCounter at 2, row 2 has just run, marker 2 lights up and the counter
                // becomes 3, ready for the step that marker 2 leads to.
                next->SetActive(true);
                ++TaskCounter;
            }
    }
    // 6.
    co_await Wait(0);
}

// Carries out one table entry on the object set. Which of field, index, flag and seconds matter
// depends on op; a wrong name or index throws, leaving later actions and the next marker undone.
void Manager::Perform(const TaskAction& a, Component& set) {
    switch (a.op) {
        case TaskOp::Activate: ObjectOf(set, a.field)->SetActive(true); break;
        case TaskOp::Deactivate: ObjectOf(set, a.field)->SetActive(false); break;
        case TaskOp::ActivateItem: ListOf(set, a.field).at(a.index)->SetActive(true); break;
        case TaskOp::DeactivateItem: ListOf(set, a.field).at(a.index)->SetActive(false); break;
        case TaskOp::PlaceAt: PlaceMotherAt(*ObjectOf(set, a.field)); break;
        case TaskOp::SetCarrying: Carrying = a.flag; break;
        // The entry's flag is not read: a step can only switch this on, after which DriveOutCar
        // keeps her in the car.
        case TaskOp::SetNextisLast: NextisLast = true; break;
        case TaskOp::HideCarUI: CarUI->SetActive(false); break;
        case TaskOp::LevelComplete: StartRoutine(levelcomplete_co()); break;
        case TaskOp::EnableEnemyAI: Need<EnemyAI>(*ObjectOf(set, a.field), "EnemyAI").SetEnabled(true); break;
        case TaskOp::EnableNavAgent: Need<NavMeshAgent>(*ObjectOf(set, a.field), "NavMeshAgent").SetEnabled(true); break;
        case TaskOp::EnableHusbandIntoCar:
            Need<HusbandIntoCar>(*ObjectOf(set, a.field), "HusbandIntoCar").SetEnabled(true);
            break;
        case TaskOp::ColliderToTrigger: Need<BoxCollider>(*ObjectOf(set, a.field), "box collider").SetTrigger(true); break;
        case TaskOp::FadeIn: ScreenFade::RequestFadeIn(GetWorld(), a.seconds); break;
    }
}

// ---------------------------------------------------------------- placement

void Manager::SetPosRot() {
    const LevelTasks* tasks = TasksOf(CurrentLevel);
    if (!tasks) throw std::out_of_range("level " + std::to_string(CurrentLevel) + " has no task spots");
    Component& set = ObjectSetOf(*tasks, CurrentLevel);
    std::vector<Ref<SceneObject>>& markers = ListOf(set, "Level_Checkpoints");
    const int i = TaskCounter - 1;
    SceneObject* source = (i >= 0 && i < static_cast<int>(markers.size())) ? markers[i].Get() : nullptr;
    if (!source && tasks->firstTaskStandIn) source = &*ObjectOf(set, "VF_checkpoint");
    if (!source) {
        // Levels without a stand-in: she stays where she is, and the step goes on.
        GetWorld().Error("Manager.SetPosRot: level " + std::to_string(CurrentLevel) + " has no task marker " +
                         std::to_string(i) + "; the mother is not moved");
        return;
    }
    PlaceMotherAt(*source);
}

// Takes the source's x and z but keeps the mother's own height: a marker at (4, 1.5, -2) and a
// mother at height 0.1 give (4, 0.1, -2). The x angle is dropped, so a tilted marker does not
// pitch her.
void Manager::PlaceMotherAt(const SceneObject& source) {
    Vec3 s = source.Position();
    Vec3 m = MotherControls->Position();
    MotherControls->SetPosition(Vec3(s.x, m.y, s.z));
    Vec3 e = source.EulerAngles();
    MotherControls->SetRotation(Quat::Euler(Vec3(0, e.y, e.z)));
}

REGISTER_SCRIPT(Manager,
                BD_FIELDS(PlayerAnim, CurrentLevel, Complete, failed, pause, pause2, DriveCarbtn, pickup_box_btn,
                          drop_box_btn, MotherControls, CarControls, LoadingImage, Carrying, BoxesPickedArray,
                          BoxesDropedArray, BoxGrabCount, BoxDropCount, Player_Box, carplaer, TaskCounter,
                          CurrentTrigger, CarCam, TPCam, NextisLast, CarUI, Env),
                BD_METHODS(PauseGame, PauseGame2, ResumeGame, ObjectivesOk, restart, home, levelSelection,
                           wakupeveryone, DriveCar, DriveOutCar, PickUpBox, DropBox, CheckTaskManager,
                           LevelComplete, LevelCompleteMethod, LevelFail));

}  // namespace bd
