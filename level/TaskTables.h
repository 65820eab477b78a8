#pragma once
// The task steps of the ten story levels, as data. Row k of a level is what step k does: where the
// mother is put, the animation and how long to wait for it, then the actions on the level's object
// set. The task routine of Manager plays one row per press.
#include <vector>

#include "platform/engine/Component.h"

namespace bd {

enum class Placement { None, Spot };

enum class TaskOp {
    Activate,              // an object of the set
    Deactivate,
    ActivateItem,          // an element of a list of the set
    DeactivateItem,
    PlaceAt,               // the mother onto an object of the set, by the placement rule
    SetCarrying,           // Manager.Carrying = flag
    SetNextisLast,         // Manager.NextisLast = true
    HideCarUI,             // Manager.CarUI off
    LevelComplete,         // start the complete sequence, without waiting for it
    EnableEnemyAI,         // of a family member of the set
    EnableNavAgent,
    EnableHusbandIntoCar,
    ColliderToTrigger,     // the member's box collider
    FadeIn,                // the screen fade, over `seconds`
};

struct TaskAction {
    TaskOp op;
    const char* field = nullptr;   // the object set's field it acts on
    int index = 0;                 // list element, for the *Item actions
    float seconds = 0;             // FadeIn
    bool flag = false;             // SetCarrying
};

inline constexpr float kNoWait = -1;

struct TaskRow {
    Placement placement = Placement::None;
    const char* animation = nullptr;   // played on the mother; nullptr: none
    float wait = kNoWait;              // seconds of game time after the animation; kNoWait: none
    std::vector<TaskAction> actions;
};

struct LevelTasks {
    Component* (*objectSet)();         // the level's registered object set, nullptr if none
    bool firstTaskStandIn;             // the placement uses VF_checkpoint when there is no marker
    std::vector<TaskRow> rows;         // row k is step k
};

// The level's tasks; nullptr for a level without steps (level 2) or outside 0..9.
const LevelTasks* TasksOf(int level);

}  // namespace bd
