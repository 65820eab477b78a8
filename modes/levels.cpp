/*
 * Clears the listed objects at once and leaves the timed shots to a routine, so the waits do not
 * hold up the frame. With a time of 4, the third shot comes on at 4 seconds and the first two go
 * off at 5.
 */
#include "modes/levels.h"

#include "platform/engine/World.h"

namespace bd {

void levels::OnFirstFrame() {
    for (const Ref<SceneObject>& o : turnOff) o->SetActive(false);
    if (time != 0) StartRoutine(playCutscene());
}

Routine levels::playCutscene() {
    co_await Wait(time);
    cutscene.at(2)->SetActive(true);
    co_await Wait(1);
    cutscene.at(0)->SetActive(false);
    cutscene.at(1)->SetActive(false);
}

REGISTER_SCRIPT(levels, BD_FIELDS(turnOff, cutscene, time), BD_METHODS());

}  // namespace bd
