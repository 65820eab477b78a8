/*
 * Hides the checkpoint, plays its sound and tells subscribers when the bicycle enters, or destroys
 * it by comparing z positions on each frame. The sound and the bicycle are looked up once, on the
 * first frame.
 */
#include "modes/CheckPoint.h"

#include "platform/engine/Audio.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace bd {

CheckPoint::checkPoint CheckPoint::OnCheckPointEnter;

void CheckPoint::OnFirstFrame() {
    checkpointsound = GetWorld().Find("Checkpoint Sound");
    Player = GetWorld().FindWithTag("bicycle");
}

void CheckPoint::OnTriggerEnter(Collider& other) {
    if (!other.Object().CompareTag("bicycle")) return;
    Object().SetActive(false);
    Ref<AudioSource>(checkpointsound->GetComponent<AudioSource>())->Play();
    if (OnCheckPointEnter.HasSubscribers()) OnCheckPointEnter.Raise();
}

void CheckPoint::OnFrame() {
    // A checkpoint at z 100 stays while the bicycle is at 85 and goes once it is below that.
    if (Player->Position().z < Object().Position().z - 15) GetWorld().Destroy(Object());
}

REGISTER_SCRIPT(CheckPoint, BD_FIELDS(), BD_METHODS());

}  // namespace bd
