/*
 * Tests the watched objects against the box each frame and switches the hidden trees' renderers
 * only when the answer changes.
 */
#include "avatar/RoofCutaway.h"

#include <cmath>
#include <functional>

#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"

namespace bd {

void RoofCutaway::OnFrame() {
    bool inside = false;
    for (const Ref<SceneObject>& r : watched) {
        const SceneObject* o = r.Get();
        if (!o || !o->ActiveInHierarchy()) continue;
        Vec3 d = o->Position() - centre;
        // size is the full extent: 4 along x reaches 2 either side of the centre, faces included.
        if (std::fabs(d.x) <= size.x / 2 && std::fabs(d.y) <= size.y / 2 && std::fabs(d.z) <= size.z / 2) inside = true;
    }
    if (inside == cut) return;
    cut = inside;
    std::function<void(SceneObject&)> show = [&](SceneObject& o) {
        // Recursion covers nested parts, since disabling a renderer does not affect its children.
        for (Renderer* r : o.GetComponents<Renderer>()) r->SetEnabled(!cut);
        for (SceneObject* k : o.Children()) show(*k);
    };
    for (const Ref<SceneObject>& r : hidden)
        if (SceneObject* o = r.Get()) show(*o);
}

REGISTER_SCRIPT(RoofCutaway, BD_FIELDS(centre, size, watched, hidden, cut), BD_METHODS())

}  // namespace bd
