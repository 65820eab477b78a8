/*
 * Fills each text once, on the first frame, from the stored best time of the level at the same
 * index, counted from 0.
 */
#include "frontend/LevelBestTimes.h"

#include "level/LevelResult.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

void LevelBestTimes::OnFirstFrame() {
    SettingsStore& settings = GetWorld().Settings();
    for (size_t i = 0; i < bestTexts.size(); ++i) {
        const std::string key = LevelResult::BestTimeKey(static_cast<int>(i));
        // HasKey tells a missing time from a stored 0, which is still shown.
        bestTexts[i]->text = settings.HasKey(key) ? "Best " + LevelResult::Clock(settings.GetInt(key)) : "";
    }
}

REGISTER_SCRIPT(LevelBestTimes, BD_FIELDS(bestTexts), BD_METHODS());

}  // namespace bd
