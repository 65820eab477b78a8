/*
 * Lays down the steps of the story levels as constant rows and hands them out by level number. The
 * small functions build the actions, naming set objects by field name, and Registered supplies the
 * set when asked, not when the tables are built. The rows are filled in at program start, so
 * TasksOf is for use after static initialization. A step's number is its position in the list, so
 * inserting a row shifts the steps behind it.
 */
#include "level/TaskTables.h"

#include "level/Level10_script.h"
#include "level/Level2_script.h"
#include "level/Level4_script.h"
#include "level/Level5_script.h"
#include "level/level1newscript.h"
#include "level/level5newscript.h"
#include "level/level7newscript.h"
#include "level/level8newcript.h"
#include "level/level9newscript.h"

namespace bd {
namespace {

// Gives each holder class a function of one common signature, which LevelTasks can store as a
// plain pointer. The instance is read at the call, because a holder such as level1newscript sets
// it on its first frame, after these tables exist.
template <class Set>
Component* Registered() {
    return Set::instance.Get();
}

// The text must match a field name of the level's set; the compiler does not check it, so renaming
// a field means changing the rows too.
TaskAction Activate(const char* f) { return {TaskOp::Activate, f}; }
TaskAction Deactivate(const char* f) { return {TaskOp::Deactivate, f}; }
TaskAction ActivateItem(const char* f, int i) { return {TaskOp::ActivateItem, f, i}; }
TaskAction DeactivateItem(const char* f, int i) { return {TaskOp::DeactivateItem, f, i}; }
TaskAction PlaceMotherAt(const char* f) { return {TaskOp::PlaceAt, f}; }
// The braces fill TaskAction in declaration order, so the unused field, index and seconds must be
// given to reach flag.
TaskAction SetCarrying(bool on) { return {TaskOp::SetCarrying, nullptr, 0, 0, on}; }
TaskAction SetNextisLast() { return {TaskOp::SetNextisLast}; }
TaskAction HideCarUI() { return {TaskOp::HideCarUI}; }
TaskAction LevelComplete() { return {TaskOp::LevelComplete}; }
// The rows apply this and the next three actions together to each family member who is to walk to
// the car.
TaskAction EnableEnemyAI(const char* member) { return {TaskOp::EnableEnemyAI, member}; }
TaskAction EnableNavAgent(const char* member) { return {TaskOp::EnableNavAgent, member}; }
TaskAction EnableHusbandIntoCar(const char* member) { return {TaskOp::EnableHusbandIntoCar, member}; }
TaskAction ColliderToTrigger(const char* member) { return {TaskOp::ColliderToTrigger, member}; }
TaskAction FadeIn(float seconds) { return {TaskOp::FadeIn, nullptr, 0, seconds}; }

constexpr Placement None = Placement::None;
constexpr Placement Spot = Placement::Spot;
constexpr const char* kNoAnim = nullptr;

// The market run; k = 0 is boarding the car at home.
const LevelTasks kLevel0{Registered<level1newscript>, false, {
    /* 0 */ {None, kNoAnim, kNoWait, {Deactivate("GarageCar")}},
    /* 1 */ {None, kNoAnim, kNoWait, {Activate("MarketCar"), PlaceMotherAt("MarketMomSpawn")}},
    /* 2 */ {Spot, "sit chair", 0.1f, {LevelComplete()}},
    /* 3 */ {Spot, "DropItem", 1, {DeactivateItem("TaskObjects", 1), Activate("DummyFood1")}},
    /* 4 */ {Spot, "sit chair", 0.1f, {LevelComplete()}},
    /* 5 */ {Spot, "DropItem", 1, {DeactivateItem("TaskObjects", 3), Activate("DummyFood2")}},
    /* 6 */ {Spot, kNoAnim, kNoWait, {Activate("PlayerCart"), Deactivate("DummyCart"), SetCarrying(true)}},
    /* 7 */ {None, kNoAnim, kNoWait, {SetCarrying(false), Deactivate("PlayerCart"), Deactivate("MarketCar"), SetNextisLast()}},
    /* 8 */ {None, kNoAnim, kNoWait, {LevelComplete()}},
}};

// Unlike in level 0, steps 2 and 4 put an item in the mother's hands. Element 1 of TaskObjects is
// shown at step 2 and hidden at step 3, when DummyFood1 appears; element 3 and DummyFood2 follow
// the same pattern at steps 4 and 5. The index must agree within a pair, or the item stays in her
// hands.
const LevelTasks kLevel3{Registered<Level2_script>, false, {
    /* 0 */ {None, kNoAnim, kNoWait, {Deactivate("GarageCar")}},
    /* 1 */ {None, kNoAnim, kNoWait, {Activate("MarketCar"), PlaceMotherAt("MarketMomSpawn")}},
    /* 2 */ {Spot, "GrabItem", 1, {ActivateItem("TaskObjects", 1)}},
    /* 3 */ {Spot, "DropItem", 1, {DeactivateItem("TaskObjects", 1), Activate("DummyFood1")}},
    /* 4 */ {Spot, "GrabItem", 1, {ActivateItem("TaskObjects", 3)}},
    /* 5 */ {Spot, "DropItem", 1, {DeactivateItem("TaskObjects", 3), Activate("DummyFood2")}},
    /* 6 */ {Spot, kNoAnim, kNoWait, {Activate("PlayerCart"), Deactivate("DummyCart"), SetCarrying(true)}},
    /* 7 */ {None, kNoAnim, kNoWait, {SetCarrying(false), Deactivate("PlayerCart"), Deactivate("MarketCar"), SetNextisLast()}},
    /* 8 */ {None, kNoAnim, kNoWait, {LevelComplete()}},
}};

// The rows equal those of kLevel0 and act on a different set, but they are a separate copy, so a
// change to one level does not reach the other.
const LevelTasks kLevel8{Registered<level9newscript>, false, {
    /* 0 */ {None, kNoAnim, kNoWait, {Deactivate("GarageCar")}},
    /* 1 */ {None, kNoAnim, kNoWait, {Activate("MarketCar"), PlaceMotherAt("MarketMomSpawn")}},
    /* 2 */ {Spot, "sit chair", 0.1f, {LevelComplete()}},
    /* 3 */ {Spot, "DropItem", 1, {DeactivateItem("TaskObjects", 1), Activate("DummyFood1")}},
    /* 4 */ {Spot, "sit chair", 0.1f, {LevelComplete()}},
    /* 5 */ {Spot, "DropItem", 1, {DeactivateItem("TaskObjects", 3), Activate("DummyFood2")}},
    /* 6 */ {Spot, kNoAnim, kNoWait, {Activate("PlayerCart"), Deactivate("DummyCart"), SetCarrying(true)}},
    /* 7 */ {None, kNoAnim, kNoWait, {SetCarrying(false), Deactivate("PlayerCart"), Deactivate("MarketCar"), SetNextisLast()}},
    /* 8 */ {None, kNoAnim, kNoWait, {LevelComplete()}},
}};

// Driving the family: after boarding, the next step sends them walking to the car.
const LevelTasks kLevel1{Registered<Level4_script>, false, {
    /* 0 */ {None, kNoAnim, kNoWait, {Deactivate("GarageCar1")}},
    /* 1 */ {None, kNoAnim, kNoWait, {EnableEnemyAI("Husband"), EnableNavAgent("Husband"), EnableHusbandIntoCar("Husband"),
                                      EnableEnemyAI("boy"), EnableNavAgent("boy"), EnableHusbandIntoCar("boy"),
                                      ColliderToTrigger("Husband"), ColliderToTrigger("boy"),
                                      HideCarUI(), FadeIn(4)}},
    /* 2 */ {None, kNoAnim, kNoWait, {HideCarUI(), LevelComplete()}},
}};

// Follows kLevel1 with girls in place of Husband, and step 1 has no FadeIn.
const LevelTasks kLevel7{Registered<level8newcript>, false, {
    /* 0 */ {None, kNoAnim, kNoWait, {Deactivate("GarageCar1")}},
    /* 1 */ {None, kNoAnim, kNoWait, {EnableEnemyAI("girls"), EnableNavAgent("girls"), EnableHusbandIntoCar("girls"), ColliderToTrigger("girls"),
                                      EnableEnemyAI("boy"), EnableNavAgent("boy"), EnableHusbandIntoCar("boy"), ColliderToTrigger("boy"),
                                      HideCarUI()}},
    /* 2 */ {None, kNoAnim, kNoWait, {HideCarUI(), LevelComplete()}},
}};

// The school run: bags, the children to the car, the drive to school.
const std::vector<TaskRow> kSchoolRun{
    /* 0 */ {Spot, "GrabItem", 1, {Deactivate("Bags"), Activate("BagInHand")}},
    /* 1 */ {Spot, "BagsAnim", 1, {Deactivate("BagInHand")}},
    /* 2 */ {None, "LetsGo", 1, {EnableEnemyAI("Girl_Ready"), EnableEnemyAI("Boy_Ready"),
                                 EnableNavAgent("Girl_Ready"), EnableNavAgent("Boy_Ready"),
                                 EnableHusbandIntoCar("Boy_Ready"), EnableHusbandIntoCar("Girl_Ready"),
                                 ColliderToTrigger("Boy_Ready"), ColliderToTrigger("Girl_Ready")}},
    /* 3 */ {None, kNoAnim, kNoWait, {Deactivate("GarageCar")}},
    /* 4 */ {None, kNoAnim, kNoWait, {Activate("KidsToSchool")}},
    /* 5 */ {None, kNoAnim, kNoWait, {HideCarUI(), LevelComplete()}},
};
// Copies kSchoolRun, which must be defined above because objects in one file are initialized from
// top to bottom. The true matters at step 0, a Spot row: with no marker, the mother is put on
// VF_checkpoint.
const LevelTasks kLevel4{Registered<Level5_script>, true, kSchoolRun};
const LevelTasks kLevel5{Registered<level5newscript>, true, kSchoolRun};

// Steps 0 to 3 correspond to steps 2 to 5 of kSchoolRun, without the son. The shared rows do not
// fit here, since level7newscript has no Bags, BagInHand or Boy_Ready for them to act on.
const LevelTasks kLevel6{Registered<level7newscript>, false, {
    /* 0 */ {None, "LetsGo", 1, {EnableEnemyAI("Girl_Ready"), EnableNavAgent("Girl_Ready"), EnableHusbandIntoCar("Girl_Ready"),
                                 ColliderToTrigger("Girl_Ready")}},
    /* 1 */ {None, kNoAnim, kNoWait, {Deactivate("GarageCar")}},
    /* 2 */ {None, kNoAnim, kNoWait, {Activate("KidsToSchool")}},
    /* 3 */ {None, kNoAnim, kNoWait, {HideCarUI(), LevelComplete()}},
}};

// Waking the husband and driving him; steps 4 and 5 repeat steps 2 and 3.
const LevelTasks kLevel9{Registered<Level10_script>, true, {
    /* 0 */ {Spot, "Wakeup", kNoWait, {}},
    /* 1 */ {Spot, "LetsGo", 1, {Deactivate("Husband_sit"), Activate("Husband_Ready")}},
    /* 2 */ {None, kNoAnim, kNoWait, {Deactivate("Husband_Ready"), Deactivate("GarageCar")}},
    /* 3 */ {None, kNoAnim, kNoWait, {LevelComplete()}},
    /* 4 */ {None, kNoAnim, kNoWait, {Deactivate("Husband_Ready"), Deactivate("GarageCar")}},
    /* 5 */ {None, kNoAnim, kNoWait, {LevelComplete()}},
}};

}  // namespace

// The index is the level number, which the class names do not follow: TasksOf(3) gives kLevel3,
// whose set is Level2_script. TasksOf(2) gets nullptr from the table and TasksOf(10) from the
// range check, so a caller must test the result before using its rows.
const LevelTasks* TasksOf(int level) {
    static const LevelTasks* const kLevels[10] = {&kLevel0, &kLevel1, nullptr, &kLevel3, &kLevel4,
                                                  &kLevel5, &kLevel6, &kLevel7, &kLevel8, &kLevel9};
    if (level < 0 || level >= 10) return nullptr;
    return kLevels[level];
}

}  // namespace bd
