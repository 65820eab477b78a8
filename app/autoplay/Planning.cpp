#include "app/autoplay/Bot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "avatar/CheckpointCube.h"
#include "avatar/EnemyAI.h"
#include "avatar/Intertact_time.h"
#include "level/Manager.h"
#include "platform/engine/World.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsQueries.h"

namespace bd::autoplay {

// The lit marker nearest to her (or the car), else the box place she can use now. While family
// members are walking to the car, she waits for them.
void Bot::ChooseTarget(Manager& m, const SceneObject& body) {
    Vec3 at = body.Position();
    if (!partsFound_) FindParts();
    bool familyWalking = false;
    for (const Ref<EnemyAI>& r : family_) {
        EnemyAI* e = r.Get();
        if (!e || !e->Enabled() || !e->Object().ActiveInHierarchy() || !e->playerTarget) continue;
        float d = (e->Object().Position() - e->playerTarget->Position()).Magnitude();
        if (d > e->attack_Distance && d < e->walk_Distance) familyWalking = true;
    }
    if (familyWalking) {
        if (familySince_ < 0) familySince_ = now_;
        if (now_ - familySince_ < kFamilyPatience) {
            if (aim_ != Aim::None) Trace("wait for the family");
            aim_ = Aim::None;
            return;
        }
    } else {
        familySince_ = -1;
    }

    Ref<SceneObject> best;
    Vec3 bestGoal;
    float bestDistance = 1e30f;
    Aim bestAim = Aim::None;
    auto consider = [&](SceneObject& o, Vec3 goal, Aim aim) {
        float d = FlatDistance(at, goal);
        if (d < bestDistance) best = &o, bestGoal = goal, bestDistance = d, bestAim = aim;
    };
    for (const Ref<CheckpointCube>& r : markers_) {
        CheckpointCube* c = r.Get();
        if (!c || !c->Enabled() || !c->Object().ActiveInHierarchy()) continue;
        BoxCollider* box = c->Object().GetComponent<BoxCollider>();
        if (!box || !box->Enabled()) continue;   // a spent marker's collider is off
        consider(c->Object(), box->GetBounds().center, Aim::Marker);
    }
    if (!best) {
        const char* wanted = m.Carrying ? "_Drop" : "_Pick";
        for (const Ref<Intertact_time>& r : boxPlaces_) {
            Intertact_time* z = r.Get();
            if (!z || !z->Enabled() || !z->Object().ActiveInHierarchy() || !z->Object().CompareTag(wanted)) continue;
            BoxCollider* box = z->Object().GetComponent<BoxCollider>();
            consider(z->Object(), box ? box->GetBounds().center : z->Object().Position(), Aim::Box);
        }
    }
    if (!(best == target_)) {
        Trace(best ? "go for " + best->Path() : "nothing to go for");
        corners_.clear(), planned_ = false;
        unstickCount_ = 0;
        progressAt_ = now_;
        progressFrom_ = at;
    }
    target_ = best;
    goal_ = bestGoal;
    aim_ = bestAim;
}

// The car is wider than a person, and the mesh's paths hug the corners they go round: each turn
// moves out, away from its inside, where the mesh allows.
static void WidenTurns(std::vector<Vec3>& corners, const NavMesh& mesh, float clearance) {
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        Vec3 in = Flat(corners[i] - corners[i - 1]).Normalized(), out = Flat(corners[i + 1] - corners[i]).Normalized();
        Vec3 away = in - out;
        if (away.Magnitude() < 0.05f) continue;
        for (float k : {clearance, clearance * 0.5f}) {
            Vec3 p = corners[i] + away.Normalized() * k;
            if (auto q = mesh.NearestPoint(p, {0.2f, 2.0f, 0.2f}); q && FlatDistance(*q, p) < 0.2f) {
                corners[i] = *q;
                break;
            }
        }
    }
}

// The car's own mesh: the level's static geometry baked for an agent as wide as the car, so that its
// paths keep the body clear of the walls, tables and posts a person walks between. Baked once per
// level the first time the bot drives (the level's own objects are active by then).
const NavMesh* Bot::CarMesh() {
    if (carMeshBaked_) return carMesh_.get();
    carMeshBaked_ = true;
    Manager* m = manager_.Get();
    SceneObject* car = m ? m->CarControls.Get() : nullptr;
    BoxCollider* body = car ? car->GetComponent<BoxCollider>() : nullptr;
    std::vector<NavBox> boxes;
    for (const ColliderShape& shape : CollectStaticShapes(w_)) {
        if (shape.isTrigger) continue;
        if (shape.kind == ShapeKind::Box) {
            boxes.push_back(NavBox{shape.center, shape.halfExtents, shape.rotation, shape.walkable});
        } else {
            Bounds b = shape.WorldBounds();
            boxes.push_back(NavBox{b.center, b.extents, Quat::Identity(), shape.walkable});
        }
    }
    NavBakeSettings settings = NavSystem::Of(w_).BakeSettings();
    if (body) {
        settings.agentRadius = std::max(settings.agentRadius, 0.5f * std::max(body->size.x, 1.0f) + 0.3f);
        settings.agentHeight = std::max(1.0f, body->size.y);
    }
    NavBakeResult baked = BakeNavMesh(boxes, settings);
    if (!baked.mesh) Trace("no mesh for the car (" + baked.error + "); it plans over the walking mesh");
    carMesh_ = baked.mesh;
    if (carMesh_)
        Trace("baked the car's mesh: " + std::to_string(carMesh_->PolygonCount()) + " polygons from " +
              std::to_string(boxes.size()) + " boxes, for a car " + std::to_string(2 * settings.agentRadius) + " wide" +
              (baked.fromCache ? " (cached)" : ""));
    return carMesh_.get();
}

void Bot::Plan(Vec3 from, Vec3 goal, bool wide) {
    corners_.clear();
    corner_ = 0;
    planned_ = true;
    plannedGoal_ = goal;
    replanAt_ = now_ + 1.0;
    const NavMesh* mesh = wide ? CarMesh() : nullptr;
    if (!mesh) mesh = NavSystem::Of(w_).Mesh();
    if (!mesh) return Trace("the scene has no navigation mesh");
    NavPath path = mesh->FindPath(from, goal);
    if (path.status == NavPathStatus::Invalid) {
        // Off the mesh (the car on a kerb, or beside a wall where the mesh keeps its distance):
        // back onto it first, from the nearest point of it.
        for (float reach : {6.0f, 40.0f}) {
            auto back = mesh->NearestPoint(from, {reach, 3, reach});
            if (!back) continue;
            path = mesh->FindPath(*back, goal);
            if (path.status != NavPathStatus::Invalid) path.corners.insert(path.corners.begin(), *back);
            break;
        }
    }
    if (path.status != NavPathStatus::Complete)
        Trace(std::string(path.status == NavPathStatus::Partial ? "only part of the way" : "no path") + " from " +
              Where(from) + " to " + Where(goal) +
              (path.corners.empty() ? std::string() : ", as far as " + Where(path.corners.back())));
    if (path.status == NavPathStatus::Invalid) return;
    corners_ = path.corners;
    if (wide) WidenTurns(corners_, *mesh, 1.5f);
}

Vec3 Bot::NextCorner(Vec3 at, float reach) {
    while (corner_ < corners_.size() && FlatDistance(at, corners_[corner_]) < reach) ++corner_;
    return corner_ < corners_.size() ? corners_[corner_] : goal_;
}

// The point `ahead` metres further along the path from the car's place on it (pure pursuit: the car
// follows the path's lines, not its corners, so it does not cut across what the corners go round).
Vec3 Bot::Lookahead(Vec3 at, float ahead) {
    if (corners_.size() < 2) return goal_;
    corner_ = std::max<size_t>(corner_, 1);
    auto along = [&](size_t i) {
        Vec3 a = Flat(corners_[i - 1]), b = Flat(corners_[i]), ab = b - a;
        float len2 = Dot(ab, ab);
        return len2 > 1e-6f ? Dot(Flat(at) - a, ab) / len2 : 1.0f;
    };
    while (corner_ + 1 < corners_.size() && (along(corner_) >= 1 || FlatDistance(at, corners_[corner_]) < 1.5f)) ++corner_;
    Vec3 a = corners_[corner_ - 1], b = corners_[corner_];
    Vec3 cur = a + (b - a) * std::clamp(along(corner_), 0.0f, 1.0f);
    float left = ahead;
    for (size_t i = corner_; i < corners_.size(); ++i) {
        float len = FlatDistance(cur, corners_[i]);
        if (len >= left) return cur + (corners_[i] - cur) * (left / len);
        left -= len;
        cur = corners_[i];
    }
    return corners_.back();
}

}  // namespace bd::autoplay
