#include "level/CountdownStart.h"

#include "level/LevelHandler.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

// The level handler reads the same setting on its own first frame; the ticks then take over.
void CountdownStart::OnFirstFrame() {
    LevelHandler* h = LevelHandler::instance.Get();
    if (!h || !h->timebar) return;
    int level = GetWorld().Settings().GetInt("SelectedLevel");
    if (level < 0 || level >= static_cast<int>(h->levelTimings.size())) return;
    h->timebar->text = h->FormatSeconds(static_cast<float>(h->levelTimings[level]));
}

REGISTER_SCRIPT(CountdownStart, BD_FIELDS(), BD_METHODS())

}  // namespace bd
