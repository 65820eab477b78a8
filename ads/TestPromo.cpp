/*
 * Registers TestPromo, whose creation goes through the facade's static request and so can
 * initialise it.
 */
#include "ads/TestPromo.h"

#include "ads/ToplarkSdk.h"
#include "platform/engine/SceneObject.h"

namespace bd {

void TestPromo::OnCreate() { ToplarkSdk::RequestSplashAd(); }

REGISTER_SCRIPT(TestPromo, BD_FIELDS(), BD_METHODS(Show));

}  // namespace bd
