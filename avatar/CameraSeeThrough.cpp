#include "avatar/CameraSeeThrough.h"

#include <algorithm>
#include <functional>

#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsQueries.h"

namespace bd {

namespace {

constexpr float kAnkles = 0.1f;   // above her feet: the line must not reach the floor
constexpr float kStep = 1.0f;     // the floor before her that a player looks at

bool Under(const SceneObject& o, const SceneObject* root) {
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (p == root) return true;
    return false;
}

}  // namespace

void CameraSeeThrough::OnAfterFrame() {
    for (Faded& f : faded_) f.inTheWay = false;
    // Her head, her ankles and the floor a step before her: a wall top the camera looks over from
    // the next room hides her legs and the floor she walks on without being in the way of her head.
    std::vector<Vec3> points;
    if (SceneObject* head = target.Get()) points.push_back(head->Position());
    if (SceneObject* her = subject.Get(); her && !points.empty()) {
        Vec3 feet = her->Position() + Vec3::Up() * kAnkles;
        points.push_back(feet);
        Vec3 back = Object().Position() - feet;
        back.y = 0;
        if (back.Magnitude() > kStep) points.push_back(feet + back.Normalized() * kStep);
    }
    for (Vec3 to : points) {
        Vec3 from = Object().Position();
        Vec3 d = to - from;
        float length = d.Magnitude();
        float done = 0;
        Vec3 dir = length > 1e-4f ? d / length : Vec3::Forward();
        // Everything solid along the line, not only the first: two walls can stand in the way.
        for (int i = 0; i < 8 && done < length; ++i) {
            RaycastHit h;
            if (!Raycast(GetWorld(), from + dir * done, dir, length - done, &h) || !h.collider) break;
            done += h.distance + 1e-3f;
            SceneObject& o = h.collider->Object();
            if (Under(o, subject.Get())) continue;
            std::function<void(SceneObject&)> mark = [&](SceneObject& x) {
                for (Renderer* r : x.GetComponents<Renderer>()) {
                    auto it = std::find_if(faded_.begin(), faded_.end(), [&](const Faded& f) { return f.renderer.Get() == r; });
                    if (it == faded_.end()) faded_.push_back({Ref<Renderer>(r), true});
                    else it->inTheWay = true;
                }
                for (SceneObject* k : x.Children()) mark(*k);
            };
            mark(o);
        }
    }
    float step = fadeSpeed * GetWorld().DeltaTime();
    for (Faded& f : faded_)
        if (Renderer* r = f.renderer.Get()) r->fade = mathf::MoveTowards(r->fade, f.inTheWay ? fadedAlpha : 1.0f, step);
    // Forget what has come back fully (or is gone).
    faded_.erase(std::remove_if(faded_.begin(), faded_.end(),
                                [](const Faded& f) { return !f.renderer.Get() || (!f.inTheWay && f.renderer->fade >= 1); }),
                 faded_.end());
}

void CameraSeeThrough::OnDisable() {
    for (Faded& f : faded_)
        if (Renderer* r = f.renderer.Get()) r->fade = 1;
    faded_.clear();
}

REGISTER_SCRIPT(CameraSeeThrough, BD_FIELDS(target, subject, fadedAlpha, fadeSpeed), BD_METHODS())

}  // namespace bd
