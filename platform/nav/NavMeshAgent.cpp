/*
 * Walks a scene object along a path over the world's navigation mesh, one step per frame. Enabling
 * the agent or changing the mesh snaps it to the nearest mesh point, and until that succeeds the
 * frame update does nothing. An order arrives through SetDestination or as a plain write to
 * `destination`, which the frame update notices by comparing it with `destinationWritten_`.
 * Planning fills `corners_`, and `next_` marks the corner being walked to. Each frame then picks a
 * speed, advances along the corners, drops the agent onto the ground, turns it and refreshes the
 * remaining distance.
 */
#include "platform/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSystem.h"

namespace bd {

namespace {
constexpr float kArrived = 1e-3f;   // metres: closer than this is there
}

const NavMesh* NavMeshAgent::Mesh() const {
    NavSystem* nav = GetWorld().GetSystem<NavSystem>();
    return nav ? nav->Mesh() : nullptr;
}

void NavMeshAgent::ReportNotOnMesh(const char* what) {
    GetWorld().Error("NavMeshAgent on " + Object().Path() + ": " + what);
}

// The search box reaches at least 2 m each way and grows with the agent: radius 1.5 gives 3 m
// sideways. Success overwrites `destination` with the agent's own place, so an earlier order is
// forgotten.
bool NavMeshAgent::Snap() {
    onMesh_ = false;
    const NavMesh* mesh = Mesh();
    if (!mesh) return false;   // a bake later in the scene load places it
    const float across = std::max(2.0f, 2 * radius);
    std::optional<Vec3> p = mesh->NearestPoint(Object().Position(), {across, std::max(2.0f, height), across});
    if (!p) {
        ReportNotOnMesh("too far from the navigation mesh to be placed on it");
        return false;
    }
    Object().SetPosition(*p);
    onMesh_ = true;
    destination = destinationWritten_ = requested_ = *p;
    return true;
}

void NavMeshAgent::OnEnable() {
    ResetPath();
    Snap();
}

void NavMeshAgent::OnDisable() {
    ResetPath();
    onMesh_ = false;
}

// Corners planned on the previous mesh may not fit the new one, so the path is dropped, not
// replanned.
void NavMeshAgent::MeshChanged() {
    ResetPath();
    Snap();
}

void NavMeshAgent::ResetPath() {
    corners_.clear();
    next_ = 0;
    hasPath = false;
    remainingDistance = 0;
    pathStatus = 0;
    currentSpeed_ = 0;
    velocity_ = {};
}

// Nothing changes until a mesh point is found, so a failed warp leaves position and path as they
// were.
bool NavMeshAgent::Warp(Vec3 position) {
    const NavMesh* mesh = Mesh();
    if (!mesh || !IsActiveAndEnabled()) return false;
    const float across = std::max(2.0f, 2 * radius);
    std::optional<Vec3> p = mesh->NearestPoint(position, {across, std::max(2.0f, height), across});
    if (!p) return false;
    ResetPath();
    Object().SetPosition(*p);
    onMesh_ = true;
    destination = destinationWritten_ = requested_ = *p;
    return true;
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    // Following a target that has not moved costs nothing.
    if (onMesh_ && hasPath && target == requested_) return true;
    const NavMesh* mesh = Mesh();
    if (!IsActiveAndEnabled() || !mesh || (!onMesh_ && !Snap())) {
        ReportNotOnMesh("SetDestination needs an active agent placed on a navigation mesh");
        pathStatus = static_cast<int>(NavPathStatus::Invalid);
        return false;
    }
    NavPath path = mesh->FindPath(Object().Position(), target);
    // Keeps the target as asked, while `destination` becomes the path's end. On a partial path the
    // two differ, and the early return above must compare with what the caller passes.
    requested_ = target;
    if (path.status == NavPathStatus::Invalid) {
        corners_.clear();
        hasPath = false;
        remainingDistance = 0;
        pathStatus = static_cast<int>(NavPathStatus::Invalid);
        return false;
    }
    // corners_[0] is the mesh point under the agent; walking starts toward the one after it.
    corners_ = std::move(path.corners);
    next_ = 1;
    pathStatus = static_cast<int>(path.status);
    // Writing both together keeps OnFrame from taking this for a new outside order.
    // `currentSpeed_` is left alone, so replanning on the move loses no speed.
    destination = destinationWritten_ = corners_.back();
    remainingDistance = RemainingFrom(Object().Position());
    hasPath = remainingDistance > kArrived;
    return true;
}

std::vector<Vec3> NavMeshAgent::RemainingCorners() const {
    if (!hasPath) return {};
    return {corners_.begin() + static_cast<std::ptrdiff_t>(next_), corners_.end()};
}

// Adds the stretch to the next corner and the legs after it: 1 m to the corner, then legs of 3 and
// 2, gives 6.
float NavMeshAgent::RemainingFrom(Vec3 position) const {
    if (next_ >= corners_.size()) return 0;
    float d = Distance(position, corners_[next_]);
    for (size_t i = next_ + 1; i < corners_.size(); ++i) d += Distance(corners_[i - 1], corners_[i]);
    return d;
}

void NavMeshAgent::OnFrame() {
    if (!onMesh_) return;
    if (destination != destinationWritten_) {   // written from outside: an order to go there
        destinationWritten_ = destination;
        SetDestination(destination);
    }
    const float dt = GetWorld().DeltaTime();
    // Velocity divides by dt below, so a frame without time stops here, though a new order has
    // already been planned.
    if (dt <= 0) return;
    velocity_ = {};
    if (!hasPath || isStopped) {
        currentSpeed_ = 0;
        return;
    }

    const Vec3 start = Object().Position();
    const float toGo = RemainingFrom(start) - stoppingDistance;
    if (toGo <= kArrived) {   // held at the stopping distance, or there
        currentSpeed_ = 0;
        remainingDistance = RemainingFrom(start);
        if (remainingDistance <= kArrived) FinishPath();
        return;
    }

    // Speed: accelerate toward `speed`; with auto braking never faster than what still stops in time.
    currentSpeed_ = acceleration > 0 ? mathf::MoveTowards(currentSpeed_, speed, acceleration * dt) : speed;
    // Braking from v takes v²/(2a) metres, hence this cap: acceleration 8 with 1 m to go allows 4
    // m/s.
    if (autoBraking && acceleration > 0) currentSpeed_ = std::min(currentSpeed_, std::sqrt(2 * acceleration * toGo));
    float step = std::min(currentSpeed_ * dt, toGo);

    // Along the corners, possibly past several in one frame.
    Vec3 pos = start;
    // With a step of 0.5 and a corner 0.2 away, the remaining 0.3 goes into the next leg. The
    // division is reached only when d exceeds a positive step, so coinciding corners cannot divide
    // by zero.
    while (step > 0 && next_ < corners_.size()) {
        const Vec3 to = corners_[next_];
        const float d = Distance(pos, to);
        if (d <= step) {
            pos = to;
            step -= d;
            ++next_;
        } else {
            pos += (to - pos) * (step / d);
            step = 0;
        }
    }
    // Straight lines between corners cut through slopes and steps; stand on the ground instead.
    const NavMesh* mesh = Mesh();
    // Searches around the height the agent stood at, with reach for one climbable step plus a
    // margin. If no face is found, the height along the straight line stays.
    if (mesh)
        if (auto h = mesh->SurfaceHeight({pos.x, start.y, pos.z}, mesh->Settings().agentMaxClimb + 0.1f)) pos.y = *h;
    Object().SetPosition(pos);
    velocity_ = (pos - start) / dt;

    // Face the way it moves, turning no faster than angularSpeed.
    const Vec3 flat{pos.x - start.x, 0, pos.z - start.z};
    // A purely vertical or negligible move gives no direction to face, so the rotation is kept.
    if (flat.SqrMagnitude() > 1e-10f)
        Object().SetRotation(RotateTowards(Object().Rotation(), Quat::LookRotation(flat), angularSpeed * dt));

    remainingDistance = RemainingFrom(pos);
    if (next_ >= corners_.size()) FinishPath();   // at the end itself
}

// Unlike ResetPath, this keeps `pathStatus` and `velocity_`, so a partial result and the last
// step's velocity stay readable after arrival.
void NavMeshAgent::FinishPath() {
    corners_.clear();
    next_ = 0;
    hasPath = false;
    remainingDistance = 0;
    currentSpeed_ = 0;
}

REGISTER_COMPONENT(NavMeshAgent,
                   BD_FIELDS(speed, acceleration, angularSpeed, stoppingDistance, radius, height, autoBraking,
                             isStopped, destination, remainingDistance, hasPath, pathPending, pathStatus),
                   BD_METHODS(ResetPath));

}  // namespace bd
