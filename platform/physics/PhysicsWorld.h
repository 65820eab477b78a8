#pragma once
// The physics scene of one world, kept on Bullet. Internal to the physics components: scripts use
// the components and PhysicsQueries.h.
//
// Each fixed step: bring the simulation up to date with the scene (new, removed, moved, enabled,
// disabled and resized colliders and bodies), simulate one step, write dynamic bodies back, then
// work out trigger overlaps and new contacts and call the scripts. Callbacks run after the
// simulation has returned, so a script may change the scene freely from inside one.
#include <memory>

#include "platform/engine/World.h"
#include "platform/physics/PhysicsQueries.h"

namespace bd {

class CharacterController;
class Collider;
class RigidBody;

class PhysicsWorld final : public WorldSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    static PhysicsWorld& Of(World& world);

    void FixedStep(float dt) override;
    void BeforeObjectDestroyed(SceneObject& object) override;

    // Called once from the components' creation hooks.
    void Add(Collider& collider);
    void Add(RigidBody& body);

    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit);
    bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, const SceneObject* ignored,
                    RaycastHit* hit);
    // See CastRegion; regions nest, and the innermost one is used.
    void BeginRegion(Vec3 min, Vec3 max);
    void EndRegion();
    Vec3 MoveCharacter(CharacterController& controller, Vec3 delta);
    Vec3 Gravity() const;
    void SetGravity(Vec3 g);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bd
