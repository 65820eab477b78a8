#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <tuple>

#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/physics/RigidBody.h"

namespace bd {

Ref<VehicleController> VehicleController::active;

namespace {

constexpr float kSkin = 0.02f;          // the gap kept from what the vehicle touches
constexpr float kRaySpacing = 0.5f;     // at most this far between two casts across a face
// Without a box collider the vehicle keeps this box (a small car) clear, its bottom at the pivot.
constexpr Vec3 kDefaultHalf{0.9f, 0.7f, 2.0f};

float Sign(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

Vec3 Flat(Vec3 v) {
    v.y = 0;
    Vec3 n = v.Normalized();
    return n == Vec3::Zero() ? Vec3::Forward() : n;
}

}  // namespace

struct VehicleController::Command {
    float drive = 0;   // -1..1 along the forward axis
    float steer = 0;   // -1..1
    float brake = 0;   // 0..1
};

// The box the vehicle keeps clear of the level: its collider's, scaled, in world space.
struct VehicleController::Box {
    Vec3 pivot;
    Quat rotation;
    Vec3 offset;   // of the box's centre from the pivot, along the vehicle's axes
    Vec3 half;

    Vec3 Centre() const { return pivot + rotation * offset; }
    // Heights of the casts across a face: just above a kerb it may drive over, and the middle. Asked
    // a few times every frame: two in place, no list.
    struct Heights {
        float at[2];
        int count;
        const float* begin() const { return at; }
        const float* end() const { return at + count; }
    };
    Heights CastHeights(float stepHeight) const {
        float low = std::clamp(-half.y + stepHeight + 0.05f, -half.y + kSkin, half.y - kSkin);
        if (std::fabs(low) < 0.05f) return {{0.0f, 0.0f}, 1};
        return {{low, 0.0f}, 2};
    }
};

VehicleController::Box VehicleController::CurrentBox() const {
    const SceneObject& o = Object();
    Box b;
    b.pivot = o.Position();
    b.rotation = o.Rotation();
    if (auto* box = o.GetComponent<BoxCollider>()) {
        Vec3 s = o.LossyScale();
        b.offset = {box->center.x * s.x, box->center.y * s.y, box->center.z * s.z};
        b.half = {std::fabs(box->size.x * s.x) / 2, std::fabs(box->size.y * s.y) / 2, std::fabs(box->size.z * s.z) / 2};
    } else {
        b.offset = {0, kDefaultHalf.y, 0};
        b.half = kDefaultHalf;
    }
    b.half = {std::max(b.half.x, 2 * kSkin), std::max(b.half.y, 2 * kSkin), std::max(b.half.z, 2 * kSkin)};
    return b;
}

// The nearest hit that is not part of this vehicle (its own box, its wheels and other children).
bool VehicleController::Cast(Vec3 origin, Vec3 direction, float length, RaycastHit& hit) const {
    auto mine = [this](const Collider* c) {
        for (const SceneObject* o = &c->Object(); o; o = o->Parent())
            if (o == &Object()) return true;
        return false;
    };
    float done = 0;
    for (int i = 0; i < 8 && done < length; ++i) {
        RaycastHit h;
        if (!Raycast(GetWorld(), origin + direction * done, direction, length - done, &h)) return false;
        if (!mine(h.collider)) {
            hit = h;
            hit.distance += done;
            return true;
        }
        done += h.distance + 1e-3f;   // the cast goes on from inside that part, which it then ignores
    }
    return false;
}

void VehicleController::OnCreate() {
    // A kinematic body: trigger zones see the vehicle, and nothing the simulation does pushes it.
    auto* body = Object().GetComponent<RigidBody>();
    if (!body) body = &Object().AddComponent<RigidBody>();
    body->isKinematic = true;
    body->useGravity = false;
}

void VehicleController::OnEnable() {
    active = this;
    ShowWalkingControls(false);
}

void VehicleController::ShowWalkingControls(bool show) {
    for (const Ref<SceneObject>& r : hideWhileDriving)
        if (SceneObject* o = r.Get()) o->SetActive(show);
}

void VehicleController::OnDisable() {
    if (active == Ref<VehicleController>(this)) active.Reset();
    // Left or switched off: it stands where it is, and buttons held then are let go.
    speed = 0;
    fallSpeed_ = 0;
    blocked = false;
    gas_ = brakeButton_ = left_ = right_ = handbrake_ = false;
    wheelSteer = 0;
    ShowWalkingControls(true);
}

VehicleController::Command VehicleController::Controls() const {
    Command c;
    c.drive = std::clamp(input.throttle, -1.0f, 1.0f) * (input.reverse ? -1.0f : 1.0f);
    c.steer = input.steer;
    c.brake = std::clamp(input.brake, 0.0f, 1.0f);
    c.drive += (gas_ ? 1.0f : 0.0f) - (brakeButton_ ? 1.0f : 0.0f);
    c.steer += (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
    if (handbrake_) c.brake = 1;
    if (useKeyboard && active == Ref<VehicleController>(this)) {
        Input& in = GetWorld().GetInput();
        c.drive += in.GetAxis("Vertical");
        c.steer += in.GetAxis("Horizontal");
        if (in.GetKey(Key::Space)) c.brake = 1;
    }
    c.drive = std::clamp(c.drive, -1.0f, 1.0f);
    c.steer = std::clamp(c.steer, -1.0f, 1.0f);
    return c;
}

void VehicleController::UpdateSpeed(const Command& c, float dt) {
    if (c.brake > 0) {
        speed = mathf::MoveTowards(speed, 0, brakeDeceleration * c.brake * dt);
    } else if (c.drive * speed < 0) {
        // Against the motion: brake first, drive the other way once stopped.
        speed = mathf::MoveTowards(speed, 0, brakeDeceleration * std::fabs(c.drive) * dt);
    } else if (c.drive != 0) {
        float target = c.drive > 0 ? c.drive * maxSpeed : c.drive * reverseMaxSpeed;
        float rate = std::fabs(speed) < std::fabs(target) ? acceleration : coastDeceleration;
        speed = mathf::MoveTowards(speed, target, rate * dt);
    } else {
        speed = mathf::MoveTowards(speed, 0, coastDeceleration * dt);
    }
}

// Whether the box, turned to `box.rotation`, stays clear: lines from its centre to its corners
// and the middles of its faces (a little beyond them) meet nothing solid that is not a slope.
bool VehicleController::RotationClear(const Box& box) const {
    float cosLimit = std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * mathf::Deg2Rad);
    Vec3 from = box.Centre();
    const Vec3& h = box.half;
    const Vec3 rim[] = {{h.x, 0, h.z}, {-h.x, 0, h.z}, {h.x, 0, -h.z}, {-h.x, 0, -h.z},
                        {0, 0, h.z},   {0, 0, -h.z},   {h.x, 0, 0},    {-h.x, 0, 0}};
    // A little beyond each rim point, the same at every height: the half sizes are never zero, so
    // these follow from the rim's signs alone.
    static const auto outs = [] {
        const Vec3 signs[] = {{1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
        std::array<Vec3, std::size(signs)> out;
        for (size_t i = 0; i < std::size(signs); ++i) out[i] = signs[i].Normalized() * (kSkin * 0.5f);
        return out;
    }();
    static_assert(std::size(rim) == std::tuple_size_v<decltype(outs)>);
    for (float y : box.CastHeights(stepHeight))
        for (size_t i = 0; i < std::size(rim); ++i) {
            const Vec3 r = rim[i];
            Vec3 to = from + box.rotation * (Vec3(r.x, y, r.z) + outs[i]);
            Vec3 d = to - from;
            RaycastHit hit;
            if (Cast(from, d.Normalized(), d.Magnitude(), hit) && hit.normal.y < cosLimit) return false;
        }
    return true;
}

// How far the box may go by `move` along its flat forward axis (negative: backwards) before its
// leading face comes within the skin of something. Already closer, it stays put rather than backing
// off: a grazing cast can report a wall a little early, and that must not throw the vehicle back.
float VehicleController::ClearDistance(const Box& box, float move, RaycastHit* nearest) const {
    float cosLimit = std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * mathf::Deg2Rad);
    Vec3 dir = Flat(box.rotation * Vec3::Forward()) * Sign(move);
    float need = std::fabs(move);
    float allowed = need;
    float width = 2 * box.half.x;   // corner to corner: its own box is never what a cast reports
    int across = std::max(2, int(std::ceil(width / kRaySpacing)) + 1);
    // Casts start inside the box, at its middle, so that they never begin inside what they look for.
    const Vec3 centre = box.Centre();   // once for all the casts
    for (float y : box.CastHeights(stepHeight))
        for (int i = 0; i < across; ++i) {
            float x = -width / 2 + width * float(i) / float(across - 1);
            Vec3 origin = centre + box.rotation * Vec3{x, y, 0};
            RaycastHit hit;
            if (!Cast(origin, dir, box.half.z + need + kSkin, hit)) continue;
            if (hit.normal.y >= cosLimit) continue;   // a slope to drive up: the ground check lifts it
            if (hit.distance - box.half.z - kSkin < allowed) {
                allowed = hit.distance - box.half.z - kSkin;
                if (nearest) *nearest = hit;
            }
        }
    return std::max(allowed, 0.0f);
}

// Stands the box on what is under its centre, up a kerb or down a dip of stepHeight; with nothing
// there it falls under the world's gravity until it lands.
void VehicleController::FollowGround(float dt) {
    Box box = CurrentBox();
    Vec3 centre = box.Centre();
    float bottom = centre.y - box.half.y;
    float g = std::max(0.0f, -Gravity(GetWorld()).y);
    float nextFall = fallSpeed_ + g * dt;
    float reach = grounded ? std::max(stepHeight, nextFall * dt) : nextFall * dt;
    SceneObject& o = Object();
    RaycastHit hit;
    if (Cast(centre, Vec3::Down(), box.half.y + reach + kSkin, hit)) {
        o.SetPosition(o.Position() + Vec3(0, hit.point.y - bottom, 0));
        grounded = true;
        fallSpeed_ = 0;
    } else {
        grounded = false;
        fallSpeed_ = nextFall;
        o.SetPosition(o.Position() - Vec3(0, fallSpeed_ * dt, 0));
    }
}

void VehicleController::PoseWheels() {
    wheelSpin = mathf::Repeat(distance / std::max(wheelRadius, 1e-3f) * mathf::Rad2Deg, 360.0f);
    wheelRest_.resize(wheels.size());
    wheelRestOf_.resize(wheels.size());
    for (size_t i = 0; i < wheels.size(); ++i) {
        SceneObject* w = wheels[i].Get();
        if (!w) continue;   // a wheel slot left empty, or a wheel knocked off: the rest still turn
        if (!(wheelRestOf_[i] == wheels[i])) {
            wheelRest_[i] = w->LocalRotation();
            wheelRestOf_[i] = wheels[i];
        }
        float steer = int(i) < steeredWheels ? wheelSteer : 0.0f;
        // Rolled about the axle, then turned about the vehicle's up, on top of the wheel's own pose.
        w->SetLocalRotation(Quat::Euler(wheelSpin, steer, 0) * wheelRest_[i]);
    }
}

// A wall met at a shallow angle: the vehicle keeps the part of its speed along the wall and turns
// its heading towards the wall's line, so it scrapes along instead of sticking. Head-on it does not.
bool VehicleController::SlideAlongWall(const Box& box, const RaycastHit& wall, float dt) {
    if (wallSlideAngle <= 0 || speed == 0) return false;
    Vec3 n = Vec3(wall.normal.x, 0, wall.normal.z).Normalized();
    if (n == Vec3::Zero()) return false;
    Vec3 forward = Flat(box.rotation * Vec3::Forward());
    Vec3 going = forward * Sign(speed);
    float into = -Dot(going, n);   // sine of the angle off the wall's line
    if (into <= 0) return false;
    float off = std::asin(std::clamp(into, 0.0f, 1.0f)) * mathf::Rad2Deg;
    if (off > wallSlideAngle) return false;
    // Turn the way that lines the heading up with the wall (backwards: the tail leads).
    Vec3 along = (going + n * into).Normalized();
    float turn = std::clamp(Cross(going, along).y >= 0 ? off : -off, -3 * turnRate * dt, 3 * turnRate * dt);
    Box turned = box;
    turned.rotation = Quat::AngleAxis(turn, Vec3::Up()) * box.rotation;
    if (RotationClear(turned)) Object().SetRotation(turned.rotation);
    speed *= std::sqrt(std::max(0.0f, 1 - into * into));   // the share along the wall
    return true;
}

void VehicleController::OnFrame() {
    if (!active) active = this;   // the vehicle that had the keys is gone: the first one left takes them
    float dt = GetWorld().DeltaTime();
    if (dt <= 0) return;   // paused
    Command c = Controls();
    UpdateSpeed(c, dt);
    // Every cast below stays within this box around the pivot: the box turned any way, its move, the
    // reach down to the ground. The colliders in it are then found once, not once for each cast.
    Box start = CurrentBox();
    float fall = (fallSpeed_ + std::max(0.0f, -Gravity(GetWorld()).y) * dt) * dt;
    float reach = start.offset.Magnitude() + start.half.Magnitude() + std::fabs(speed * dt) + std::max(stepHeight, fall) + 0.1f;
    CastRegion region(GetWorld(), start.pivot - Vec3(reach, reach, reach), start.pivot + Vec3(reach, reach, reach));

    // Steering: the heading turns as a car's does, by the front wheels' angle over the wheel base,
    // capped at turnRate; backwards it turns the other way, standing still not at all. The lock
    // narrows with speed and the wheels take a moment to turn, so a tapped key corrects a little at
    // speed and a held one turns tightly at walking pace.
    float speedShare = std::clamp(std::fabs(speed) / std::max(maxSpeed, 0.01f), 0.0f, 1.0f);
    float lock = std::clamp(steerAngle, 0.0f, 89.0f) * mathf::Lerp(1.0f, std::clamp(steerAtTopSpeed, 0.0f, 1.0f), speedShare);
    float wantedSteer = c.steer * lock;
    wheelSteer = steerSpeed > 0 ? mathf::MoveTowards(wheelSteer, wantedSteer, steerSpeed * dt) : wantedSteer;
    float yawRate = speed / std::max(wheelBase, 0.01f) * std::tan(std::fabs(wheelSteer) * mathf::Deg2Rad) * mathf::Rad2Deg;
    yawRate = std::clamp(yawRate, -turnRate, turnRate) * Sign(wheelSteer);
    Box box = start;
    SceneObject& o = Object();
    if (yawRate != 0) {
        Box turned = box;
        turned.rotation = Quat::AngleAxis(yawRate * dt, Vec3::Up()) * box.rotation;
        if (RotationClear(turned)) {   // a turn that would swing it into a wall waits
            o.SetRotation(turned.rotation);
            box = CurrentBox();
        }
    }

    float move = speed * dt;
    blocked = false;
    if (move != 0) {
        RaycastHit wall;
        float clear = ClearDistance(box, move, &wall);
        if (clear < std::fabs(move)) {
            move = clear * Sign(move);
            if (!SlideAlongWall(box, wall, dt)) {
                blocked = true;
                speed = 0;   // stopped by the wall, not bounced off it
            }
            box = CurrentBox();
        }
        o.SetPosition(o.Position() + Flat(box.rotation * Vec3::Forward()) * move);
        distance += move;
    }
    FollowGround(dt);
    PoseWheels();
}

REGISTER_STRUCT(VehicleInput, BD_FIELDS(throttle, steer, brake, reverse));

REGISTER_COMPONENT(VehicleController,
                   BD_FIELDS(maxSpeed, reverseMaxSpeed, acceleration, brakeDeceleration, coastDeceleration, steerAngle,
                             wheelBase, turnRate, steerAtTopSpeed, steerSpeed, wallSlideAngle, slopeLimit, stepHeight,
                             useKeyboard, hideWhileDriving, input, wheels, steeredWheels,
                             wheelRadius, speed, distance, wheelSpin, wheelSteer, grounded, blocked),
                   BD_METHODS(GasDown, GasUp, BrakeDown, BrakeUp, LeftDown, LeftUp, RightDown, RightUp, HandbrakeDown,
                              HandbrakeUp));

}  // namespace bd
