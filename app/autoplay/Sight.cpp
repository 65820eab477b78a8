#include <algorithm>
#include <cmath>
#include <string>

#include "app/autoplay/Bot.h"
#include "level/Manager.h"
#include "platform/ads/AdPresenter.h"
#include "platform/engine/Camera.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsQueries.h"

namespace bd::autoplay {

namespace {

constexpr double kSolidsEvery = 1.0;      // seconds between two looks at the level's geometry
constexpr float kSolidCell = 8.0f;        // metres: the squares the level's geometry is filed under
constexpr float kAspect = 16.0f / 9.0f;   // the window the game is played in
constexpr float kGroundMargin = 2.0f;     // metres round a walkable box its square filing covers
constexpr float kStillStep = 0.002f;      // metres a frame: less than this is standing still

bool Inside(const ColliderShape& s, Vec3 p) {
    switch (s.kind) {
        case ShapeKind::Box: {
            Vec3 l = s.rotation.Inverse() * (p - s.center);
            return std::fabs(l.x) < s.halfExtents.x && std::fabs(l.y) < s.halfExtents.y && std::fabs(l.z) < s.halfExtents.z;
        }
        case ShapeKind::Sphere: return (p - s.center).Magnitude() < s.radius;
        case ShapeKind::Capsule: {
            Vec3 a, b;
            s.CapsuleSegment(a, b);
            Vec3 ab = b - a;
            float t = Dot(ab, ab) > 1e-8f ? std::clamp(Dot(p - a, ab) / Dot(ab, ab), 0.0f, 1.0f) : 0.0f;
            return (p - (a + ab * t)).Magnitude() < s.radius;
        }
    }
    return false;
}

bool SameGeometry(const ColliderShape& a, const ColliderShape& b) {
    auto same = [](Vec3 u, Vec3 v) { return u.x == v.x && u.y == v.y && u.z == v.z; };
    return a.kind == b.kind && same(a.center, b.center) && a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y &&
           a.rotation.z == b.rotation.z && a.rotation.w == b.rotation.w && same(a.halfExtents, b.halfExtents) &&
           a.radius == b.radius && a.height == b.height && a.isTrigger == b.isTrigger && a.walkable == b.walkable;
}

bool Under(const SceneObject& o, const SceneObject& root) {
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (p == &root) return true;
    return false;
}

}  // namespace

long Bot::SolidCell(float v) { return std::isfinite(v) ? static_cast<long>(std::floor(std::clamp(v, -1e6f, 1e6f) / kSolidCell)) : 0; }
int64_t Bot::SolidCellKey(long x, long z) { return (static_cast<int64_t>(x) << 32) ^ static_cast<int64_t>(static_cast<uint32_t>(z)); }

Camera* Bot::TheCamera() {
    return camera_.Get([this] { return MainCamera(w_); });
}

void Bot::FileSolids() {
    // Each shape's box, a millimetre wider than the shape, filed under the squares of the ground
    // it covers: a look then tests the few shapes over the camera's square. Shapes over many
    // squares (long roads) are looked at every time.
    solidBoxes_.clear();
    solidCells_.clear();
    solidsEverywhere_.clear();
    groundCells_.clear();
    groundEverywhere_.clear();
    groundAll_.clear();
    for (uint32_t i = 0; i < solids_.size(); ++i) {
        Bounds b = solids_[i].WorldBounds();
        if (solids_[i].walkable && solids_[i].kind == ShapeKind::Box) {
            // Filed with a margin wider than any camera's near distance: a point near the top
            // of a box lies within that margin of its box, however the box is turned.
            groundAll_.push_back(i);
            Vec3 m(kGroundMargin, kGroundMargin, kGroundMargin), lo = b.Min() - m, hi = b.Max() + m;
            const long x0 = SolidCell(lo.x), x1 = SolidCell(hi.x), z0 = SolidCell(lo.z), z1 = SolidCell(hi.z);
            if (!(hi.x - lo.x < 1e6f && hi.z - lo.z < 1e6f) || (x1 - x0 + 1) * (z1 - z0 + 1) > 16) {
                groundEverywhere_.push_back(i);
            } else {
                for (long x = x0; x <= x1; ++x)
                    for (long z = z0; z <= z1; ++z) groundCells_[SolidCellKey(x, z)].push_back(i);
            }
        }
        Vec3 lo = b.Min() - Vec3(1e-3f, 1e-3f, 1e-3f), hi = b.Max() + Vec3(1e-3f, 1e-3f, 1e-3f);
        solidBoxes_.push_back({lo, hi});
        const long x0 = SolidCell(lo.x), x1 = SolidCell(hi.x), z0 = SolidCell(lo.z), z1 = SolidCell(hi.z);
        if (!(hi.x - lo.x < 1e6f && hi.z - lo.z < 1e6f) || (x1 - x0 + 1) * (z1 - z0 + 1) > 16) {
            solidsEverywhere_.push_back(i);
            continue;
        }
        for (long x = x0; x <= x1; ++x)
            for (long z = z0; z <= z1; ++z) solidCells_[SolidCellKey(x, z)].push_back(i);
    }
}

bool Bot::InsideSolid(Vec3 p, const SceneObject* car) {
    if (now_ - solidsAt_ >= kSolidsEvery || solidsAt_ < 0) {
        std::vector<ColliderShape> now = CollectStaticShapes(w_);
        solidsAt_ = now_;
        const bool same = std::equal(now.begin(), now.end(), solids_.begin(), solids_.end(), SameGeometry);
        solids_ = std::move(now);
        if (!same) FileSolids();   // the level mostly stands still: its filing then holds
    }
    auto inside = [&](uint32_t i) {
        const auto& [lo, hi] = solidBoxes_[i];
        if (p.x < lo.x || p.y < lo.y || p.z < lo.z || p.x > hi.x || p.y > hi.y || p.z > hi.z) return false;
        return Inside(solids_[i], p);
    };
    for (uint32_t i : solidsEverywhere_)
        if (inside(i)) return true;
    if (auto cell = solidCells_.find(SolidCellKey(SolidCell(p.x), SolidCell(p.z))); cell != solidCells_.end())
        for (uint32_t i : cell->second)
            if (inside(i)) return true;
    // The car is no static geometry (a kinematic body), but a view from inside it shows nothing.
    if (car && car->ActiveInHierarchy())
        if (auto* box = car->GetComponent<BoxCollider>(); box && box->Enabled() && Inside(box->WorldShape(), p)) return true;
    return false;
}

// Nearer the top of the ground, a road or a floor it is over than `near` (or under it): the near
// plane cuts the surface open.
bool Bot::UnderTheGround(Vec3 p, float near) {
    auto under = [&](uint32_t i) {
        const ColliderShape& s = solids_[i];
        Vec3 l = s.rotation.Inverse() * (p - s.center);
        float over = l.y - s.halfExtents.y;
        return std::fabs(l.x) < s.halfExtents.x && std::fabs(l.z) < s.halfExtents.z && over < near && over > -2 * s.halfExtents.y;
    };
    if (!(near < kGroundMargin * 0.5f)) return std::any_of(groundAll_.begin(), groundAll_.end(), under);
    if (std::any_of(groundEverywhere_.begin(), groundEverywhere_.end(), under)) return true;
    auto cell = groundCells_.find(SolidCellKey(SolidCell(p.x), SolidCell(p.z)));
    return cell != groundCells_.end() && std::any_of(cell->second.begin(), cell->second.end(), under);
}

// Nothing solid between the camera and the point but the subject itself (her own capsule, the
// box she carries, the car's body and wheels).
bool Bot::ClearLine(Vec3 from, Vec3 to, const SceneObject& subject) {
    Vec3 d = to - from;
    float length = d.Magnitude();
    if (length < 1e-4f) return true;
    d = d / length;
    // The line is cast again past each of the subject's own parts: its colliders are found once.
    CastRegion region(w_, {from, to}, 0.05f);
    float done = 0;
    for (int i = 0; i < 16 && done < length; ++i) {
        RaycastHit h;
        if (!Raycast(w_, from + d * done, d, length - done, &h)) return true;
        if (!h.collider || !Under(h.collider->Object(), subject)) {
            lastBlocker_ = h.collider ? h.collider->Object().Path() : std::string("?");
            return false;
        }
        done += h.distance + 1e-3f;
    }
    return true;
}

// After every frame of play: is the one the player plays in the camera's view with a clear line to
// it, is the camera inside a wall, does she stand still while a key or the stick is held.
void Bot::Watch() {
    Manager* m = manager_.Get();
    bool playing = m && playing_ >= 0 && playing_ < static_cast<int>(results_.size()) && levelStart_ >= 0 && !recorded_ &&
                   w_.TimeScale() > 0 && !GetAdPresenter(w_).IsShowing() && m->MotherControls && m->CarControls;
    if (!playing) {
        lastBodyValid_ = false;
        return;
    }
    SightFigures& f = results_[playing_].sight;
    float dt = w_.DeltaTime();
    bool driving = !m->MotherControls->ActiveSelf();
    SceneObject& body = driving ? *m->CarControls : *m->MotherControls;
    Vec3 mark = body.Position();
    if (driving) {
        if (auto* box = body.GetComponent<BoxCollider>()) mark = box->GetBounds().center + Vec3::Up() * (box->GetBounds().extents.y - 0.05f);
    } else if (auto* cc = body.GetComponent<CharacterController>()) {
        Bounds b = cc->GetBounds();
        mark = b.center + Vec3::Up() * (b.extents.y - 0.15f);   // her head
    }
    ++f.frames;
    bool seen = false;
    const char* why = "no camera";
    if (Camera* cam = TheCamera()) {
        const SceneObject& c = cam->Object();
        Vec3 to = mark - c.Position();
        float z = Dot(to, c.Forward()), x = Dot(to, c.Right()), y = Dot(to, c.Up());
        float half = std::tan(cam->fieldOfView * 0.5f * mathf::Deg2Rad);
        bool inView = z > cam->near && std::fabs(y) <= z * half && std::fabs(x) <= z * half * kAspect;
        seen = inView && ClearLine(c.Position(), mark, body);
        why = !inView ? "out of the camera's view" : "behind something";
        if (inView && !seen) blockerNote_ = " (" + lastBlocker_ + ")";
        else blockerNote_.clear();
        if (InsideSolid(c.Position(), m->CarControls.Get())) {
            if (!f.cameraInside) Trace("the camera " + c.Path() + " is inside a wall at " + Where(c.Position()));
            ++f.cameraInside;
        }
        if (UnderTheGround(c.Position(), cam->near)) {   // the solids were just looked at
            if (!f.cameraLow) Trace("the camera " + c.Path() + " is under the ground's top at " + Where(c.Position()));
            ++f.cameraLow;
        }
    }
    if (seen) {
        ++f.seen;
        f.blockedFor = 0;
    } else {
        if (f.blockedFor < kLongestBlocked && f.blockedFor + dt >= kLongestBlocked)
            Trace(std::string(driving ? "the car" : "the mother") + " at " + Where(mark) + " is " + why + blockerNote_ + " of " +
                  (TheCamera() ? TheCamera()->Object().Path() + " at " + Where(TheCamera()->Object().Position()) : ""));
        f.blockedFor += dt;
        f.longestBlocked = std::max(f.longestBlocked, f.blockedFor);
    }
    // Standing still with the controls held: wedged somewhere.
    bool held = false;
    if (!driving) {
        held = stickHeld_ || held_[static_cast<size_t>(Key::W)] || held_[static_cast<size_t>(Key::A)] ||
               held_[static_cast<size_t>(Key::S)] || held_[static_cast<size_t>(Key::D)];
    }
    Vec3 at = body.Position();
    bool still = lastBodyValid_ && FlatDistance(at, lastBody_) < kStillStep;
    if (held && still && w_.GameTime() >= holdUntil_) {
        if (f.stillFor < kLongestStill && f.stillFor + dt >= kLongestStill)
            Trace("the mother stands still at " + Where(at) + " with the controls held");
        f.stillFor += dt;
        f.longestStill = std::max(f.longestStill, f.stillFor);
    } else {
        f.stillFor = 0;
    }
    lastBody_ = at;
    lastBodyValid_ = true;
}

}  // namespace bd::autoplay
