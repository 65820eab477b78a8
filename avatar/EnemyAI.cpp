/*
 * Each frame the distance to the target decides between walking along the navigation mesh and
 * standing turned towards it. Standing can also start the routine that swaps this object for its
 * replacements.
 */
#include "avatar/EnemyAI.h"

#include "platform/engine/Registry.h"
#include "platform/engine/World.h"

namespace bd {

void EnemyAI::OnFirstFrame() {
    if (!playerTarget) playerTarget = GetWorld().FindWithTag("Player");
    anim = Object().GetComponent<Animator>();
    navAgent = Object().GetComponent<NavMeshAgent>();
}

void EnemyAI::OnFrame() {
    float d = Distance(Object().Position(), playerTarget->Position());
    // Both limits are exclusive: with the defaults, a distance of exactly 2 or 8 stands.
    if (attack_Distance < d && d < walk_Distance) {
        navAgent->isStopped = false;
        anim->SetFloat("Walk", 1);
        navAgent->SetDestination(playerTarget->Position());
    } else {
        navAgent->isStopped = true;
        anim->SetFloat("Walk", 0);
        Vec3 target = playerTarget->Position();
        Vec3 self = Object().Position();
        // Taking its own height keeps the turn level, without tilting towards a higher or lower
        // target.
        Vec3 look = Vec3(target.x, self.y, target.z) - self;
        Object().SetRotation(Slerp(Object().Rotation(), Quat::LookRotation(look), GetWorld().DeltaTime() * 5));
        // One routine a frame while here: the first to finish removes the member and ends the rest.
        if (off) StartRoutine(vanish());
    }
}

Routine EnemyAI::vanish() {
    co_await Wait(0.2f);
    // No wait follows, so the swap completes in one go.
    Object().SetActive(false);
    off2->SetActive(true);
    off->SetActive(true);
}

REGISTER_SCRIPT(EnemyAI, BD_FIELDS(playerTarget, walk_Distance, attack_Distance, off, off2, anim, navAgent), BD_METHODS());

}  // namespace bd
