/*
 * Works out the time used when the panel is enabled, compares it with the stored best for that
 * level and builds the result line. A missing timer or a level outside its time list leaves text
 * and store untouched.
 */
#include "level/LevelResult.h"

#include <algorithm>

#include "level/LevelHandler.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

std::string LevelResult::BestTimeKey(int level) { return "BestTime" + std::to_string(level + 1); }

std::string LevelResult::Clock(int seconds) {
    seconds = std::max(0, seconds);
    std::string s = std::to_string(seconds % 60);
    return std::to_string(seconds / 60) + ":" + (s.size() < 2 ? "0" + s : s);
}

void LevelResult::OnEnable() {
    LevelHandler* timer = LevelHandler::instance.Get();
    if (!timer || timer->level < 0 || timer->level >= static_cast<int>(timer->levelTimings.size())) return;
    // A limit of 120 with 78 left gives 42, shown as "0:42".
    int used = std::max(0, timer->levelTimings[static_cast<size_t>(timer->level)] - timer->currentLevelTime);
    SettingsStore& settings = GetWorld().Settings();
    const std::string key = BestTimeKey(timer->level);
    // An equal time is no new best.
    bool best = !settings.HasKey(key) || used < settings.GetInt(key);
    if (best) settings.SetInt(key, used);
    resultText->text = "Time " + Clock(used) + (best ? "   New best time!" : "   Best " + Clock(settings.GetInt(key)));
}

REGISTER_SCRIPT(LevelResult, BD_FIELDS(resultText), BD_METHODS());

}  // namespace bd
