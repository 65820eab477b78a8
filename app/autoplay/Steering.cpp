#include "app/autoplay/Bot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "avatar/CharacterMovement.h"
#include "avatar/CheckpointCube.h"
#include "avatar/Intertact_time.h"
#include "level/Manager.h"
#include "platform/engine/Button.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Joystick.h"
#include "platform/engine/World.h"
#include "platform/vehicle/VehicleController.h"

namespace bd::autoplay {

namespace {
// The keys a person plays on, in the order of their bits in a decided set (kW, kA, ... kSpace).
constexpr Key kDecisionKeys[] = {Key::W, Key::A, Key::S, Key::D, Key::LeftShift, Key::Space};
}  // namespace

float SignedAngle(Vec3 forward, Vec3 to) {
    Vec3 f = Flat(forward).Normalized(), t = Flat(to).Normalized();
    // In double: the single-precision atan2 rounds differently on arm64, and the bot would steer apart.
    return static_cast<float>(std::atan2(static_cast<double>(Cross(f, t).y), static_cast<double>(Dot(f, t)))) * mathf::Rad2Deg;
}

void Bot::Press(Button& b, double hold) {
    Trace("press " + b.Object().Path());
    b.Click();
    lastProgress_ = now_;
    nextPressAt_ = now_ + Reaction();
    holdUntil_ = std::max(holdUntil_, w_.GameTime() + hold);
}

// In the marker: boarding, getting out where that is the step, else the marker's own button.
void Bot::PressAtTarget(Manager& m, bool driving) {
    auto shown = Shown();
    if (aim_ == Aim::Box) {
        auto* zone = target_->GetComponent<Intertact_time>();
        if (Button* b = zone ? ButtonOn(zone->btn) : nullptr; b && Visible(*b)) Press(*b, kAfterTask);
        return;
    }
    const int level = m.CurrentLevel;
    // The level controller's rule: getting out of the car runs a step in levels 0, 3, 8 and 9 only.
    const bool exitIsAStep = level == 0 || level == 3 || level == 8 || level == 9;
    // Boarding is the step when the car stands next to her (the drive button can outlive its zone).
    bool byTheCar = FlatDistance(m.MotherControls->Position(), m.CarControls->Position()) < kBesideTheCar;
    if (!driving && level != 2 && byTheCar)
        if (Button* b = ButtonOn(m.DriveCarbtn); b && Visible(*b) && Runs(*b, "DriveCar")) return Press(*b, kAfterTask);
    if (driving && exitIsAStep)
        if (Button* b = ShownRunning(shown, "DriveOutCar")) return Press(*b, kAfterTask);
    auto* cube = target_->GetComponent<CheckpointCube>();
    if (Button* b = cube ? ButtonOn(cube->InteractButton) : nullptr; b && Visible(*b)) return Press(*b, kAfterTask);
    if (Button* b = ShownRunning(shown, "CheckTaskManager")) return Press(*b, kAfterTask);
    nextPressAt_ = now_ + kThinkEvery;
}

void Bot::Walk(const SceneObject& body, Vec3 goal) {
    Vec3 at = body.Position();
    if (now_ < unstickUntil_) return Stick(unstickDirection_);
    if (!planned_ || now_ >= replanAt_ || FlatDistance(plannedGoal_, goal) > 0.5f) Plan(at, goal, false);
    // Stuck against something (or standing in the marker without it taking her): a few steps aside.
    if (now_ - progressAt_ > 1.5) {
        if (FlatDistance(at, progressFrom_) < 0.5f) {
            Vec3 toward = Flat(goal - at).Normalized();
            Vec3 side = Cross(Vec3::Up(), toward);
            if (++unstickCount_ % 2) side = -side;
            unstickDirection_ = (side - toward * 0.5f).Normalized();
            Trace("stuck on foot at " + Where(at) + " (goal " + Where(goal) + "); a few steps aside");
            unstickUntil_ = now_ + 0.6;
            corners_.clear(), planned_ = false;
        }
        progressFrom_ = at;
        progressAt_ = now_;
    }
    // On the keys she goes in eight directions only: corners are passed a little wider.
    float left = FlatDistance(at, goal);
    walkSlowly_ = left < 3.0f;
    Vec3 next = NextCorner(at, o_.keysOnly ? 0.8f : 0.4f);
    Vec3 d = Flat(next - at);
    if (d.Magnitude() < 0.05f) return LetGo();
    // The last metre on the keys in taps, a look between two, as a person does who would otherwise
    // walk past a small spot in the time it takes to see that she is on it.
    if (o_.keysOnly && left < kTapWithin && now_ >= tapUntil_) {
        if (now_ < tapRestUntil_) return LetGo();
        tapUntil_ = now_ + kTap;
        tapRestUntil_ = tapUntil_ + kKeysReaction + kTap;
    }
    Stick(d.Normalized());
}

void Bot::DriveTo(const SceneObject& car, Vec3 goal) {
    Vec3 at = car.Position();
    auto* vc = car.GetComponentInChildren<VehicleController>();
    float speed = vc ? vc->speed : 0;
    if (now_ < unstickUntil_) return Axes(-1, unstickSteer_, false);
    if (!planned_ || now_ >= replanAt_ || FlatDistance(plannedGoal_, goal) > 0.5f) {
        Plan(at, goal, true);
        if (corners_.empty() || FlatDistance(corners_.back(), goal) > 0.5f) corners_.push_back(goal);
        if (corners_.size() == 1) corners_.insert(corners_.begin(), at);
    }
    Vec3 next = Lookahead(at, std::clamp(3.0f + 0.6f * speed, 3.0f, 8.0f));
    float angle = SignedAngle(car.Forward(), next - at);
    float steer = std::clamp(angle / 25.0f, -1.0f, 1.0f);
    float distance = FlatDistance(at, goal);
    float wanted = std::clamp(distance * 0.8f, 2.5f, 12.0f);
    if (std::fabs(angle) > 45) wanted = std::min(wanted, 4.0f);
    // Slow for the next turn of the path, so the car goes round it on the road.
    if (corner_ >= 1 && corner_ + 1 < corners_.size()) {
        Vec3 in = corners_[corner_] - corners_[corner_ - 1], out = corners_[corner_ + 1] - corners_[corner_];
        if (std::fabs(SignedAngle(in, out)) > 30)
            wanted = std::min(wanted, 4.0f + 0.6f * FlatDistance(at, corners_[corner_]));
    }
    float throttle = std::clamp((wanted - speed) / 2.0f, -1.0f, 1.0f);
    if (throttle < 0 && speed < 0.5f) throttle = 0;   // down would reverse
    // Against a wall, or not moving for a while: back up with the wheels the other way.
    if (now_ - progressAt_ > 1.0) {
        if (FlatDistance(at, progressFrom_) < 0.5f || (vc && vc->blocked)) {
            unstickSteer_ = steer >= 0 ? -1.0f : 1.0f;
            Trace("stuck in the car at " + Where(at) + " (heading for " + Where(next) + ", goal " + Where(goal) + "); backing up");
            unstickUntil_ = now_ + 1.5;
            corners_.clear(), planned_ = false;
        }
        progressFrom_ = at;
        progressAt_ = now_;
    }
    Axes(throttle, steer, false);
}

// ---------------------------------------------------------------- inputs

void Bot::Hold(Key k, bool down) {
    bool& h = held_[static_cast<size_t>(k)];
    if (h == down) return;
    h = down;
    if (down) w_.GetInput().Press(k);
    else w_.GetInput().Release(k);
}

// Walking: the on-screen stick when the screen shows one, else running on the keys with the axes.
void Bot::Stick(Vec3 worldDirection) {
    // Her movement is relative to the camera she took when she was created; the bot looks through it too.
    Camera* cam = nullptr;
    if (Manager* m = manager_.Get())
        if (SceneObject* mother = m->MotherControls.Get())
            if (auto* walker = mother->GetComponentInChildren<CharacterMovement>()) cam = walker->mainCamera.Get();
    if (!cam) cam = TheCamera();
    Vec3 right = cam ? Flat(cam->Object().Right()).Normalized() : Vec3::Right();
    Vec3 forward = Quat::AngleAxis(-90, Vec3::Up()) * right;
    float h = Dot(worldDirection, right), v = Dot(worldDirection, forward);
    if (o_.keysOnly) {
        // The nearest of the eight directions the keys give; Shift runs, except close to the goal.
        constexpr float kSector = 0.3827f;   // sin 22.5 degrees
        unsigned keys = (v > kSector ? kW : 0) | (v < -kSector ? kS : 0) | (h > kSector ? kD : 0) | (h < -kSector ? kA : 0);
        if (keys && !walkSlowly_) keys |= kShift;
        return WantKeys(keys);
    }
    // The scene's stick, looked up once per level (it is the one a thumb would use).
    if (!stick_ && !stickLooked_) {
        stick_ = w_.FindObjectOfType<Joystick>();
        stickLooked_ = true;
    }
    Joystick* stick = stick_.Get();
    if (stick && stick->Enabled() && stick->Object().ActiveInHierarchy()) {
        if (axesSet_) Axes(0, 0, false), LetGo();
        stick->Move(h, v);
        stickHeld_ = true;
        return;
    }
    Input& in = w_.GetInput();
    in.SetAxis("Horizontal", h);
    in.SetAxis("Vertical", v);
    axesSet_ = true;
    Hold(Key::W, true);
    Hold(Key::LeftShift, true);
}

// Driving: the axes the car reads (the arrows), Space for the handbrake.
void Bot::Axes(float vertical, float horizontal, bool handbrake) {
    if (o_.keysOnly) {
        // Full lock or none, throttle or brake or neither: a dead band keeps it off the keys for
        // small corrections (the wheels take a moment to turn anyway).
        unsigned keys = (vertical > 0.25f ? kW : 0) | (vertical < -0.25f ? kS : 0) | (horizontal > 0.15f ? kD : 0) |
                        (horizontal < -0.15f ? kA : 0) | (handbrake ? kSpace : 0);
        return WantKeys(keys);
    }
    if (stickHeld_) {
        if (Joystick* stick = stick_.Get()) stick->Release();
        stickHeld_ = false;
    }
    Hold(Key::W, false);
    Hold(Key::LeftShift, false);
    Input& in = w_.GetInput();
    in.SetAxis("Vertical", vertical);
    in.SetAxis("Horizontal", horizontal);
    axesSet_ = true;
    Hold(Key::Space, handbrake);
}

void Bot::LetGo() {
    if (o_.keysOnly) return WantKeys(0);
    if (stickHeld_) {
        if (Joystick* stick = stick_.Get()) stick->Release();
        stickHeld_ = false;
    }
    if (axesSet_) {
        w_.GetInput().ClearAxis("Horizontal");
        w_.GetInput().ClearAxis("Vertical");
        axesSet_ = false;
    }
    for (size_t k = 0; k < held_.size(); ++k) Hold(static_cast<Key>(k), false);
}

void Bot::WantKeys(unsigned keys) {
    if (keys == wanted_) return;
    wanted_ = keys;
    keyQueue_.push_back({now_ + kKeysReaction, keys});
}

// Carries out, in order, the decisions whose reaction time has passed: keys down and up.
void Bot::FeedKeys() {
    size_t done = 0;
    for (; done < keyQueue_.size() && keyQueue_[done].at <= now_; ++done)
        for (size_t i = 0; i < std::size(kDecisionKeys); ++i) Hold(kDecisionKeys[i], keyQueue_[done].keys & (1u << i));
    keyQueue_.erase(keyQueue_.begin(), keyQueue_.begin() + static_cast<long>(done));
}

void Bot::ReleaseAll() {
    keyQueue_.clear();
    wanted_ = 0;
    for (size_t k = 0; k < held_.size(); ++k) Hold(static_cast<Key>(k), false);
}

}  // namespace bd::autoplay
