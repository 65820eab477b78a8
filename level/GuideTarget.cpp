/*
 * Chooses one target per frame and sends it to the minimap and the arrow. OnAfterFrame drives the
 * work: the first call collects the candidate markers and box places, Body picks whose position
 * counts, and Choose leaves its result in target_ and targetPoint_, which the display code then
 * reads. Level state comes through Manager::instance, so without a manager there is no body and
 * the target is cleared.
 */
#include "level/GuideTarget.h"

#include "avatar/CheckpointCube.h"
#include "avatar/Intertact_time.h"
#include "avatar/arrowLookat.h"
#include "level/Manager.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/minimap/Minimap.h"
#include "platform/physics/Collider.h"

namespace bd {

Ref<GuideTarget> GuideTarget::instance;

namespace {
// Height is ignored: (0, 5, 0) and (3, 0, 4) are 5 apart, so a marker on another floor can count
// as near.
float FlatDistance(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, 0, a.z - b.z}.Magnitude(); }
}  // namespace

void GuideTarget::OnCreate() { instance = this; }

SceneObject* GuideTarget::Body() const {
    Manager* m = Manager::instance.Get();
    if (!m || !m->MotherControls) return nullptr;
    // With the mother inactive but no car set, this falls back to the mother, so the result is
    // empty only without a manager or a mother.
    bool driving = !m->MotherControls->ActiveSelf() && m->CarControls;
    return driving ? m->CarControls.Get() : m->MotherControls.Get();
}

bool GuideTarget::ArrowShown() const { return arrow && arrow->Object().ActiveInHierarchy(); }

// Markers and box places are looked up once per level, lit or not.
void GuideTarget::FindParts() {
    partsFound_ = true;
    // An explicit stack walks the whole tree without recursion; candidates added to the scene
    // after this pass are not found.
    std::vector<const SceneObject*> open(GetWorld().Roots().begin(), GetWorld().Roots().end());
    while (!open.empty()) {
        const SceneObject* o = open.back();
        open.pop_back();
        for (auto* c : o->GetComponents<CheckpointCube>()) markers_.push_back(c);
        for (auto* z : o->GetComponents<Intertact_time>()) boxPlaces_.push_back(z);
        open.insert(open.end(), o->Children().begin(), o->Children().end());
    }
}

void GuideTarget::Choose(Vec3 from) {
    Ref<SceneObject> best;
    Vec3 bestPoint;
    float bestDistance = 1e30f;
    auto consider = [&](SceneObject& o, Vec3 point) {
        float d = FlatDistance(from, point);
        // Strictly nearer wins, so of two candidates at the same distance the one found first
        // stays chosen.
        if (d < bestDistance) best = &o, bestPoint = point, bestDistance = d;
    };
    for (const Ref<CheckpointCube>& r : markers_) {
        CheckpointCube* c = r.Get();
        if (!c || !c->Enabled() || !c->Object().ActiveInHierarchy()) continue;
        BoxCollider* box = c->Object().GetComponent<BoxCollider>();
        if (!box || !box->Enabled()) continue;   // a spent marker's collider is off
        consider(c->Object(), box->GetBounds().center);
    }
    Manager* m = Manager::instance.Get();
    if (!best && m) {
        const char* wanted = m->Carrying ? "_Drop" : "_Pick";
        for (const Ref<Intertact_time>& r : boxPlaces_) {
            Intertact_time* z = r.Get();
            if (!z || !z->Enabled() || !z->Object().ActiveInHierarchy() || !z->Object().CompareTag(wanted)) continue;
            BoxCollider* box = z->Object().GetComponent<BoxCollider>();
            consider(z->Object(), box ? box->GetBounds().center : z->Object().Position());
        }
    }
    target_ = best;
    targetPoint_ = bestPoint;
}

// After the frame's moves, so the arrow sits over where the body is drawn.
void GuideTarget::OnAfterFrame() {
    if (!partsFound_) FindParts();
    SceneObject* body = Body();
    if (!body) {
        target_ = {};
    } else {
        Choose(body->Position());
    }
    Manager* m = Manager::instance.Get();
    bool driving = body && m && body == m->CarControls.Get();
    if (minimap) {
        // Filled before the arrow check, so the minimap works without an arrow.
        minimap->player = body;
        minimap->car = m ? m->CarControls : Ref<SceneObject>{};
        minimap->target = target_;
    }
    if (!arrow) return;
    // The target is tested before the distance, as targetPoint_ means nothing while target_ is
    // empty. With hideWithin at 4, a distance of exactly 4 already hides the arrow.
    bool show = body && target_ && FlatDistance(body->Position(), targetPoint_) > hideWithin;
    if (arrow->Object().ActiveSelf() != show) arrow->Object().SetActive(show);
    arrow->target = target_;
    if (!show) return;
    Object().SetPosition(body->Position() + Vec3::Up() * (driving ? heightInCar : heightOnFoot));
    float scale = driving ? scaleInCar : 1;
    if (Object().LocalScale().x != scale) Object().SetLocalScale({scale, scale, scale});
}

REGISTER_SCRIPT(GuideTarget, BD_FIELDS(arrow, minimap, hideWithin, heightOnFoot, heightInCar, scaleInCar), BD_METHODS(ArrowShown))

}  // namespace bd
