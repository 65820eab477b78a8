#pragma once
// A family member walking to a target on the navigation mesh while the target is inside its band
// (nearer than walk_Distance, farther than attack_Distance); outside the band it stands and turns to
// the target, and with `off` set it vanishes 0.2 s later, `off2` and `off` appearing in its place.
// Starts disabled; the level's task step switches it on.
#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/nav/NavMeshAgent.h"

namespace bd {

class EnemyAI : public Script {
public:
    Ref<SceneObject> playerTarget;   // empty: the object tagged "Player"
    float walk_Distance = 8;
    float attack_Distance = 2;
    Ref<SceneObject> off;            // shown in the member's place; also switches the vanishing on
    Ref<SceneObject> off2;

    Ref<Animator> anim;              // found on the first frame
    Ref<NavMeshAgent> navAgent;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    Routine vanish();
};

}  // namespace bd
