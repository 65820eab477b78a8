/*
 * Schedules MainMenu by name, so the string must match the registered method.
 */
#include "frontend/Splash.h"

#include "platform/engine/World.h"

namespace bd {

void Splash::OnFirstFrame() { Invoke("MainMenu", 2.5f); }

void Splash::MainMenu() { GetWorld().LoadScene(2); }

REGISTER_SCRIPT(Splash, BD_FIELDS(), BD_METHODS(MainMenu));

}  // namespace bd
