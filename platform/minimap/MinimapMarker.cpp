/*
 * Decides whether an icon shows, joining the scripts' flag with the component's own active state.
 */
#include "platform/minimap/MinimapMarker.h"

#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"

namespace bd {

bool MinimapMarker::Visible() const { return active && IsActiveAndEnabled(); }

REGISTER_COMPONENT(MinimapMarker, BD_FIELDS(active, icon, color), BD_METHODS(SetMarkerActive));

}  // namespace bd
