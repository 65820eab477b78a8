/*
 * Sets up the chosen story level and counts its time down. OnFirstFrame reads the level number
 * that Manager::OnCreate has mended, then uses that one index for the time limit, objective,
 * content child and spawn point, so those lists must line up. The countdown is a chain of
 * one-second routines sharing currentLevelTime; it ends by calling Manager::LevelFail, and Revive
 * refills the time and starts a new chain.
 */
#include "level/LevelHandler.h"

#include <cmath>
#include <cstdio>

#include "level/Manager.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

Ref<LevelHandler> LevelHandler::instance;

void LevelHandler::OnCreate() { instance = this; }

void LevelHandler::OnFirstFrame() {
    World& world = GetWorld();
    world.SetTimeScale(0);   // frozen on the objective until ObjectivesOk
    world.SetListenerVolume(0);
    level = world.Settings().GetInt("SelectedLevel");
    currentLevelTime = levelTimings.at(level);
    ObjectiveText->text = objectives.at(level);
    Object().GetChild(level).SetActive(true);
    Player->SetPosition(Spawnpoints->GetChild(level).Position());
    StartRoutine(wait());
    if (world.Settings().GetInt("mom") == 1) {
        SkinnedMeshRenderer* outfit = Player->GetChild(0).GetComponent<SkinnedMeshRenderer>();
        if (!outfit) throw EmptyReference(Player->Path() + " child 0 has no skinned mesh renderer");
        outfit->material = blueTop;
    }
    if (Manager::instance->CurrentLevel == 7) {
        world.SetSkybox(skybox);
        light->SetActive(false);
    }
}

void LevelHandler::OnFrame() {
    MainObjectiveText->text = objectives.at(level);
    MainObjectiveText2->text = objectives.at(level);
}

void LevelHandler::startTimer() { StartRoutine(wait()); }

// Each tick starts the next, and a chain must have stopped before another is started, or both
// would draw on the same time. With 3 seconds the ticks show 3, 2 and 1; the third leaves 0 and
// fails the level.
Routine LevelHandler::wait() {
    co_await Wait(1);
    timeChekker();
    if (currentLevelTime < 1) {
        Ref<Manager>(GetWorld().FindObjectOfType<Manager>())->LevelFail();
        co_return;
    }
    StartRoutine(wait());
}

void LevelHandler::timeChekker() {
    int shown = 0;
    if (currentLevelTime > 0) {
        shown = currentLevelTime;
        currentLevelTime = currentLevelTime - 1;
    }
    timebar->text = FormatSeconds(static_cast<float>(shown));
}

// Works in whole hundredths and drops the rest: 75.5 gives 7550, so 1 minute, 15 seconds and
// "01:15".
std::string LevelHandler::FormatSeconds(float elapsed) {
    float hundredths = elapsed * 100;
    // Outside the 32-bit range (or not a number) the conversion would be undefined: pin it.
    if (!(hundredths > -2147483648.0f)) hundredths = std::isnan(hundredths) ? 0 : -2147483648.0f;
    // 2147483520 is the largest float below 2^31; 2147483647 has no exact float.
    if (hundredths >= 2147483648.0f) hundredths = 2147483520.0f;
    int a = static_cast<int>(hundredths);
    int minutes = a / 6000;
    int seconds = (a - minutes * 6000) / 100;
    char out[32];
    std::snprintf(out, sizeof out, "%02d:%02d", minutes, seconds);
    return out;
}

void LevelHandler::Revive() {
    World& world = GetWorld();
    // Offline, only the connection panel comes up; the failed panel and the frozen time stay.
    if (!world.GetDevice().internetReachable) {
        ConnectInternet->SetActive(true);
        return;
    }
    LevelFail->SetActive(false);
    world.SetTimeScale(1);
    world.SetListenerVolume(1);
    currentLevelTime = levelTimings.at(level);
    StartRoutine(wait());
}

REGISTER_SCRIPT(LevelHandler,
                BD_FIELDS(top, blueTop, bottom, Player, Spawnpoints, level, currentLevelTime, levelTimings, timebar,
                          objectives, ObjectiveText, LevelFail, ConnectInternet, skybox, light, Arrow,
                          MainObjectiveText, MainObjectiveText2),
                BD_METHODS(startTimer, timeChekker, Revive, FormatSeconds));

}  // namespace bd
