#pragma once
// The drivable family car and the bikes: an arcade controller without wheel physics. The vehicle
// keeps itself upright, turns about its pivot, moves along its forward axis and follows the ground;
// casts against the level stop it at walls whatever its speed (a glancing hit turns it along the wall). Its body is a kinematic rigid body
// (added when the object has none), so trigger zones see it; the object needs a box collider, whose
// box is also the volume the vehicle keeps clear of the level.
//
// Controls, all summed each frame (the result clamped to its range):
//   - the keyboard (the "Vertical" and "Horizontal" axes: arrows and W/A/S/D, or an on-screen stick;
//     Space brakes), only while this vehicle is the active control: the one enabled last;
//   - the on-screen car buttons, through the Down/Up method pairs below;
//   - `input`, written each frame by another script (the bike control hub).
// It drives only while its object is active and the component enabled, in scaled frame time.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;
struct RaycastHit;

// What a control script asks of the vehicle. The values hold until the script writes again.
struct VehicleInput {
    float throttle = 0;    // -1..1: drive along the gear's direction; against the motion it brakes
    float steer = 0;       // -1..1: positive turns right (clockwise seen from above)
    float brake = 0;       // 0..1: brakes towards a stop; while braking the throttle adds nothing
    bool reverse = false;  // reverse gear: the throttle drives backwards
};
BD_DECLARE_STRUCT(VehicleInput);

class VehicleController final : public Component {
public:
    // The vehicle whose keys count: the one enabled last (another active vehicle takes over when it
    // goes). Empty while no vehicle is active.
    static Ref<VehicleController> active;

    // Handling, as scene files write it. Speeds in units per second, accelerations in units/s².
    float maxSpeed = 20;
    float reverseMaxSpeed = 6;
    float acceleration = 8;
    float brakeDeceleration = 20;
    float coastDeceleration = 3;     // slowing with neither throttle nor brake
    float steerAngle = 30;           // degrees: the front wheels at full lock
    float wheelBase = 2.6f;          // turning radius at full lock is wheelBase / tan(steerAngle)
    float turnRate = 90;             // degrees per second: the most the heading turns at speed
    float steerAtTopSpeed = 1;       // share of the full lock left at maxSpeed (less lock as it speeds up)
    float steerSpeed = 0;            // degrees per second the front wheels turn towards the lock; 0: at once
    float wallSlideAngle = 0;        // degrees: a wall met at most this far off its line turns it along
                                     // the wall instead of stopping it; 0 stops it at every wall
    float slopeLimit = 40;           // degrees: steeper surfaces ahead are walls
    float stepHeight = 0.3f;         // kerbs up to this high are driven over; also how far it snaps down
    bool useKeyboard = true;
    // Shown only while the vehicle is not driven (the walking stick): hidden while it is enabled.
    std::vector<Ref<SceneObject>> hideWhileDriving;
    VehicleInput input;              // written by a control script, e.g. the bike hub

    // Wheels the content fills; the first `steeredWheels` of them turn with the steering. Each wheel
    // object's local rotation becomes (spin about the axle, steer about up) on top of its own.
    std::vector<Ref<SceneObject>> wheels;
    int steeredWheels = 2;
    float wheelRadius = 0.35f;

    // State, written as it drives.
    float speed = 0;        // along its forward axis; negative while reversing
    float distance = 0;     // travelled along its forward axis, backwards counting negative
    float wheelSpin = 0;    // degrees, 0..360: the roll of a wheel of wheelRadius over `distance`
    float wheelSteer = 0;   // degrees: the front wheels' angle now, positive to the right
    bool grounded = false;  // stood on something after its last move
    bool blocked = false;   // its last move was stopped by something in the way

    // On-screen car buttons: press and release. Gas drives forward, Brake brakes and then reverses
    // (as the down arrow does), Handbrake only brakes (as Space does).
    void GasDown() { gas_ = true; }
    void GasUp() { gas_ = false; }
    void BrakeDown() { brakeButton_ = true; }
    void BrakeUp() { brakeButton_ = false; }
    void LeftDown() { left_ = true; }
    void LeftUp() { left_ = false; }
    void RightDown() { right_ = true; }
    void RightUp() { right_ = false; }
    void HandbrakeDown() { handbrake_ = true; }
    void HandbrakeUp() { handbrake_ = false; }

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;
    void OnDisable() override;

private:
    struct Command;
    struct Box;
    Command Controls() const;
    Box CurrentBox() const;
    bool Cast(Vec3 origin, Vec3 direction, float length, RaycastHit& hit) const;
    void UpdateSpeed(const Command& c, float dt);
    bool RotationClear(const Box& box) const;
    float ClearDistance(const Box& box, float move, RaycastHit* nearest = nullptr) const;
    void FollowGround(float dt);
    void PoseWheels();
    void ShowWalkingControls(bool show);
    bool SlideAlongWall(const Box& box, const RaycastHit& wall, float dt);

    bool gas_ = false, brakeButton_ = false, left_ = false, right_ = false, handbrake_ = false;
    float fallSpeed_ = 0;
    std::vector<Quat> wheelRest_;       // each wheel's own local rotation, taken when first posed
    std::vector<RefBase> wheelRestOf_;  // which object each rest rotation was taken from
};

}  // namespace bd
