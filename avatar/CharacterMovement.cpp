#include "avatar/CharacterMovement.h"

#include "avatar/MotorFunctions.h"
#include "level/Manager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace bd {

void CharacterMovement::OnCreate() {
    motor = Object().GetComponent<MotorFunctions>();
    anim = Object().GetComponent<Animator>();
    mainCamera = MainCamera(GetWorld());
}

void CharacterMovement::OnFrame() {
    // The step uses the speed factor the previous frame chose.
    MovementStep();
    AnimationChoice();
}

void CharacterMovement::MovementStep() {
    World& w = GetWorld();
    float v = w.GetInput().GetAxis("Vertical") + Vertical;
    float h = w.GetInput().GetAxis("Horizontal") + Horizontal;

    // Objects of a scene are created in order, so a rig listed after the mother is not there yet
    // when she is created: then the first step takes it. Once taken, it is kept.
    if (mainCamera.IsNull()) mainCamera = MainCamera(w);
    // The camera's forward laid flat: its right vector turned back a quarter about world up.
    Vec3 right = mainCamera->Object().Right();
    Vec3 forward = Quat::AngleAxis(-90, Vec3::Up()) * right;
    // Normalised, so any tilt of the input is full speed.
    Vec3 d = (forward * v + right * h).Normalized();

    speed_Move_Multiplier = 1;
    direction = d * speed_Move_Multiplier;
    SceneObject& self = Object();
    if (direction.Magnitude() > 0.1f)
        self.SetRotation(Slerp(self.Rotation(), Quat::LookRotation(direction), w.DeltaTime() * turnSpeed));

    // Facing away gives 0: she turns on the spot before she walks back.
    float dot = Dot(self.Forward(), direction);
    direction = direction * (speed * (dot + 1) * 5);
    motor->Move(direction);
}

void CharacterMovement::AnimationChoice() {
    const Input& in = GetWorld().GetInput();
    bool wasd = in.GetKey(Key::W) || in.GetKey(Key::S) || in.GetKey(Key::A) || in.GetKey(Key::D);
    float chosen;
    if ((wasd && in.GetKey(Key::LeftShift)) || Horizontal != 0 || Vertical != 0) {
        anim->SetBool(Manager::instance->Carrying ? "CarryingWalk" : "Run", true);
        chosen = RunSpeed;
    } else if (wasd) {
        anim->SetFloat("Walk", 0.5f);   // the bools stay as they were
        chosen = 0.2f;
    } else {
        anim->SetFloat("Walk", 0);
        anim->SetBool("Run", false);
        anim->SetBool("CarryingWalk", false);
        chosen = 0.05f;
    }
    speed = chosen;
    if (Manager::instance->Carrying && Horizontal == 0 && Vertical == 0) anim->Play("CarryingStand");
}

void CharacterMovement::OnTriggerEnter(Collider& other) {
    SceneObject& volume = other.Object();
    if (!volume.CompareTag("complete") || !check) return;
    if (gift) gift->SetActive(false);
    int delay = 1;
    if (volume.Name() == "cooking") {
        volume.GetChild(0).SetActive(true);
        delay = 5;
    }
    // The finish looks the controller up in the scene rather than through its instance.
    Ref<Manager>(GetWorld().FindObjectOfType<Manager>())->LevelComplete(delay);
    GetWorld().Log("LevelComplete");
    check = false;
}

// Without a gift there is nothing to remove, as at the finish (a scene without one is not an error).
void CharacterMovement::DestroyGift() {
    if (gift) GetWorld().Destroy(*gift);
}

void CharacterMovement::jump() { motor->jump(speed_jump); }

REGISTER_SCRIPT(CharacterMovement,
                BD_FIELDS(speed, RunSpeed, turnSpeed, speed_jump, gift, Horizontal, Vertical, speed_Move_Multiplier,
                          direction, check),
                BD_METHODS(DestroyGift, jump))

}  // namespace bd
