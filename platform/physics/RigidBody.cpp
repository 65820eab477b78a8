/*
 * Enrols a newly created body with the PhysicsWorld of its own world, which does the simulating.
 */
#include "platform/physics/RigidBody.h"

#include "platform/physics/PhysicsWorld.h"

namespace bd {

void RigidBody::OnCreate() { PhysicsWorld::Of(GetWorld()).Add(*this); }

REGISTER_COMPONENT(RigidBody, BD_FIELDS(mass, useGravity, isKinematic, velocity, angularVelocity), BD_METHODS());

}  // namespace bd
