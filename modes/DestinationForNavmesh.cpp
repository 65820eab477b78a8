/*
 * Hands the agent its goal once; the point's position is read at that moment, so moving the point
 * later does not redirect the agent.
 */
#include "modes/DestinationForNavmesh.h"

#include "platform/nav/NavMeshAgent.h"

namespace bd {

void DestinationForNavmesh::OnFirstFrame() {
    Ref<NavMeshAgent>(Object().GetComponent<NavMeshAgent>())->SetDestination(destinationPoint->Position());
}

REGISTER_SCRIPT(DestinationForNavmesh, BD_FIELDS(destinationPoint), BD_METHODS());

}  // namespace bd
