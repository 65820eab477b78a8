#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace bd {

namespace {

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Both frames use the same axes, so a rotation's numbers carry over unchanged: the library never
// needs to know that ours is left-handed.
btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform Pose(Vec3 p, Quat q) { return btTransform(ToBt(q.Normalized()), ToBt(p)); }

// Colliders of objects without a body or controller never pair with each other in the broadphase:
// such pairs report nothing, and a level holds hundreds of them.
constexpr int kFixedGroup = 1 << 6;
constexpr int kMovingGroup = 1 << 7;

constexpr float kNearlyEqual = 1e-4f;
// A cast that hits closer than this to its origin started inside that collider.
constexpr float kInsideDistance = 1e-4f;

// Where a ray (unit direction) first enters a shape; false when it misses or starts inside.
// `inverse` is the shape's rotation inverted, worked out once for the many rays that test a shape.
bool ExactRayHit(const ColliderShape& s, Quat inverse, Vec3 origin, Vec3 dir, float* t, Vec3* normal) {
    switch (s.kind) {
        case ShapeKind::Box: {
            const Quat inv = inverse;
            Vec3 o = inv * (origin - s.center), d = inv * dir;
            const float e[3] = {s.halfExtents.x, s.halfExtents.y, s.halfExtents.z};
            const float ov[3] = {o.x, o.y, o.z}, dv[3] = {d.x, d.y, d.z};
            float tNear = -1e30f, tFar = 1e30f;
            int axis = -1;
            float sign = 0;
            for (int i = 0; i < 3; ++i) {
                if (std::fabs(dv[i]) < 1e-12f) {
                    if (ov[i] < -e[i] || ov[i] > e[i]) return false;
                    continue;
                }
                float t1 = (-e[i] - ov[i]) / dv[i], t2 = (e[i] - ov[i]) / dv[i];
                float enterSign = t1 < t2 ? -1.0f : 1.0f;
                if (t1 > t2) std::swap(t1, t2);
                if (t1 > tNear) tNear = t1, axis = i, sign = enterSign;
                tFar = std::min(tFar, t2);
                if (tNear > tFar) return false;
            }
            if (axis < 0 || tNear < 0) return false;   // starts inside (or behind): not in the way
            Vec3 local(axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0);
            *t = tNear;
            *normal = s.rotation * local;
            return true;
        }
        case ShapeKind::Sphere: {
            Vec3 oc = origin - s.center;
            float b = Dot(oc, dir), c = Dot(oc, oc) - s.radius * s.radius;
            if (c <= 0) return false;   // inside
            float h = b * b - c;
            if (h < 0) return false;
            float tt = -b - std::sqrt(h);
            if (tt < 0) return false;
            *t = tt;
            *normal = (origin + dir * tt - s.center).Normalized();
            return true;
        }
        case ShapeKind::Capsule: {
            Vec3 a, b;
            s.CapsuleSegment(a, b);
            float r = s.radius;
            Vec3 ba = b - a, oa = origin - a;
            float baba = Dot(ba, ba), bard = Dot(ba, dir), baoa = Dot(ba, oa), rdoa = Dot(dir, oa), oaoa = Dot(oa, oa);
            float along = baba > 0 ? std::clamp(baoa / baba, 0.0f, 1.0f) : 0.0f;
            if ((oa - ba * along).SqrMagnitude() <= r * r) return false;   // inside
            float A = baba - bard * bard, B = baba * rdoa - baoa * bard, C = baba * oaoa - baoa * baoa - r * r * baba;
            float h = B * B - A * C;
            if (A > 1e-12f && h >= 0) {
                float tt = (-B - std::sqrt(h)) / A;
                float y = baoa + tt * bard;
                if (tt >= 0 && y > 0 && y < baba) {
                    *t = tt;
                    *normal = ((oa + dir * tt - ba * (y / baba)) / r).Normalized();
                    return true;
                }
            }
            // The end caps: whichever end sphere the ray meets first.
            bool found = false;
            for (Vec3 end : {a, b}) {
                Vec3 oc = origin - end;
                float bb = Dot(dir, oc), cc = Dot(oc, oc) - r * r, hh = bb * bb - cc;
                if (hh < 0) continue;
                float tt = -bb - std::sqrt(hh);
                if (tt >= 0 && (!found || tt < *t)) {
                    *t = tt;
                    *normal = (origin + dir * tt - end).Normalized();
                    found = true;
                }
            }
            return found;
        }
    }
    return false;
}
// Contact points this far apart still count as touching for collision callbacks.
constexpr float kTouchDistance = 0.01f;

bool Near(Vec3 a, Vec3 b) { return (a - b).SqrMagnitude() <= kNearlyEqual * kNearlyEqual; }
bool Near(Quat a, Quat b) { return std::fabs(Quat::Dot(a, b)) >= 1 - 1e-6f; }
bool Near(float a, float b) { return std::fabs(a - b) <= kNearlyEqual; }

bool SameDimensions(const ColliderShape& a, const ColliderShape& b) {
    return a.kind == b.kind && Near(a.halfExtents, b.halfExtents) && Near(a.radius, b.radius) && Near(a.height, b.height);
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s) {
    switch (s.kind) {
        case ShapeKind::Box: {
            Vec3 h = s.halfExtents;
            auto box = std::make_unique<btBoxShape>(ToBt(h));
            // The collision margin lies inside the box; thin boxes need a thinner one.
            float thinnest = std::min({h.x, h.y, h.z});
            box->setMargin(std::clamp(thinnest * 0.5f, 0.0005f, 0.04f));
            return box;
        }
        case ShapeKind::Sphere: return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
        case ShapeKind::Capsule:
            return std::make_unique<btCapsuleShape>(std::max(s.radius, 1e-4f), std::max(0.0f, s.height - 2 * s.radius));
    }
    return nullptr;
}

// Trigger pairs and pairs with nothing that moves are worked out after the step; the solver only
// sees solid pairs with at least one dynamic body.
void SolidPairsOnly(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!a->hasContactResponse() || !b->hasContactResponse()) return;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

uint64_t KeyOf(const Entity& e) { return (uint64_t(e.SlotIndex()) << 32) | e.SlotGeneration(); }

// The broadphase, counting every call that may change its trees: what a cast region gathered stays
// right (the same leaves, in the same order) while the count stays where it was. `fixedChanges`
// counts only what may change the tree of proxies that stay still (the level's geometry, most of the
// leaves): each pair pass reshapes the small tree of moving proxies, but the other one only for a
// while after proxies came to rest, or when one went in, out or moved.
struct CountingBroadphase final : btDbvtBroadphase {
    uint64_t changes = 0;
    uint64_t fixedChanges = 0;
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* user, int group,
                                   int mask, btDispatcher* dispatcher) override {
        ++changes, ++fixedChanges;
        return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, user, group, mask, dispatcher);
    }
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        ++changes, ++fixedChanges;
        btDbvtBroadphase::destroyProxy(proxy, dispatcher);
    }
    // A box that still fits the leaf's margin (most moves of a car or a walker) leaves the trees as
    // they were: the same leaf with the same volume in the same set.
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* dispatcher) override {
        auto* p = static_cast<btDbvtProxy*>(proxy);
        const btDbvtNode* leaf = p->leaf;
        const btDbvtVolume before = leaf->volume;
        const bool fixedSet = p->stage == STAGECOUNT;
        btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
        if (fixedSet || p->leaf != leaf || NotEqual(p->leaf->volume, before)) ++changes;
        if (fixedSet) ++fixedChanges;   // it left the tree of resting proxies
    }
    // The pass rebalances the resting tree a little while any of it is left to do since proxies
    // last came to rest, and moves the proxies that stood still for long enough into it.
    void calculateOverlappingPairs(btDispatcher* dispatcher) override {
        ++changes;
        if (m_fixedleft > 0 || m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]) ++fixedChanges;
        btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    }
    uint64_t resets = 0;   // an emptied pool hands out its proxy ids again
    void resetPool(btDispatcher* dispatcher) override {
        ++changes, ++fixedChanges, ++resets;
        btDbvtBroadphase::resetPool(dispatcher);
    }
};

// The islands pass of each step over the objects that may move (see SteppedWorld), in the world's
// order, each set as the library's own pass sets it. Static objects take no part in islands: that
// pass only stamps them with "no island" and "no solver body" marks, which the solver reads as
// "fixed" whether they are stamped or as made, and nothing else reads.
struct AwakeIslands final : btSimulationIslandManager {
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    void storeIslandActivationState(btCollisionWorld* world) override;
};

// The library's world, walking only what may move where the library walks every object of the
// world at each step. Fixed colliders (most of a level's objects) are static and asleep from the
// moment they go in until they come out: their bounds are never brought up to date, they keep no
// kinematic state and belong to no island, so leaving them out of those walks skips only what would
// skip them. The rest are walked in the world's own order, each with the library's own test, and the
// list is taken again whenever an object goes in or out (which also reorders the world's array).
struct SteppedWorld final : btDiscreteDynamicsWorld {
    SteppedWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                 btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
        // In place of the one the library made, and freed the way the library frees its own.
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
        m_islandManager = new (btAlignedAlloc(sizeof(AwakeIslands), 16)) AwakeIslands();
        m_ownsIslandManager = true;
    }

    void addCollisionObject(btCollisionObject* o, int group, int mask) override {
        awakeStale = true;
        btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    }
    void removeCollisionObject(btCollisionObject* o) override {
        awakeStale = true;
        btDiscreteDynamicsWorld::removeCollisionObject(o);
    }
    void addRigidBody(btRigidBody* b) override {
        awakeStale = true;
        btDiscreteDynamicsWorld::addRigidBody(b);
    }
    void addRigidBody(btRigidBody* b, int group, int mask) override {
        awakeStale = true;
        btDiscreteDynamicsWorld::addRigidBody(b, group, mask);
    }
    void removeRigidBody(btRigidBody* b) override {
        awakeStale = true;
        btDiscreteDynamicsWorld::removeRigidBody(b);
    }

    void updateAabbs() override {
        for (btCollisionObject* o : Awake())
            if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
    }
    void saveKinematicState(btScalar dt) override {
        for (btCollisionObject* o : Awake())
            if (btRigidBody* b = btRigidBody::upcast(o); b && b->getActivationState() != ISLAND_SLEEPING && b->isKinematicObject())
                b->saveKinematicState(dt);
    }

    // Every object but the static, sleeping ones, in the world's order.
    const std::vector<btCollisionObject*>& Awake() {
        if (awakeStale) {
            awake.clear();
            for (int i = 0; i < m_collisionObjects.size(); ++i) {
                btCollisionObject* o = m_collisionObjects[i];
                if (!(o->isStaticObject() && o->getActivationState() == ISLAND_SLEEPING)) awake.push_back(o);
            }
            awakeStale = false;
        }
        return awake;
    }
    std::vector<btCollisionObject*> awake;
    bool awakeStale = true;
};

void AwakeIslands::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    int index = 0;
    for (btCollisionObject* o : static_cast<SteppedWorld*>(world)->Awake()) {
        if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
        o->setCompanionId(-1);
        o->setHitFraction(1);
    }
    initUnionFind(index);
    findUnions(dispatcher, world);
}

void AwakeIslands::storeIslandActivationState(btCollisionWorld* world) {
    int index = 0;
    for (btCollisionObject* o : static_cast<SteppedWorld*>(world)->Awake()) {
        if (!o->isStaticOrKinematicObject()) {
            o->setIslandTag(getUnionFind().find(index));
            getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();   // where it lies in the world's array
            o->setCompanionId(-1);
            ++index;
        } else {
            o->setIslandTag(-1);
            o->setCompanionId(-2);
        }
    }
}

// A ray as the broadphase's tree walk tests it against a node's box.
struct TreeRay {
    btVector3 from, inverse;
    unsigned signs[3];
    btScalar lambdaMax;

    TreeRay(const btVector3& f, const btVector3& to) : from(f) {
        btVector3 dir = to - from;
        inverse = btVector3(dir.x() == 0 ? BT_LARGE_FLOAT : 1 / dir.x(), dir.y() == 0 ? BT_LARGE_FLOAT : 1 / dir.y(),
                            dir.z() == 0 ? BT_LARGE_FLOAT : 1 / dir.z());
        signs[0] = inverse.x() < 0;
        signs[1] = inverse.y() < 0;
        signs[2] = inverse.z() < 0;
        // The walk measures along `dir`, the whole segment: 1 is its end (a hair more, so that a box
        // just touching the end still counts).
        lambdaMax = 1.0001f;
    }
    // The same test, on the same numbers, as the tree walk makes at a leaf.
    bool Crosses(const btDbvtVolume& v) const {
        const btVector3 bounds[2] = {v.Mins(), v.Maxs()};
        btScalar tmin = 1;
        return btRayAabb2(from, inverse, signs, bounds, tmin, 0, lambdaMax);
    }
    // Crosses on a box copied out as {mins, maxs}: the same steps in the same order, without the
    // copy into library vectors at every leaf.
    bool Crosses(const float (&b)[2][3]) const {
        const float f[3] = {from.x(), from.y(), from.z()}, inv[3] = {inverse.x(), inverse.y(), inverse.z()};
        float tmin = (b[signs[0]][0] - f[0]) * inv[0];
        float tmax = (b[1 - signs[0]][0] - f[0]) * inv[0];
        const float tymin = (b[signs[1]][1] - f[1]) * inv[1];
        const float tymax = (b[1 - signs[1]][1] - f[1]) * inv[1];
        if (tmin > tymax || tymin > tmax) return false;
        if (tymin > tmin) tmin = tymin;
        if (tymax < tmax) tmax = tymax;
        const float tzmin = (b[signs[2]][2] - f[2]) * inv[2];
        const float tzmax = (b[1 - signs[2]][2] - f[2]) * inv[2];
        if (tmin > tzmax || tzmin > tmax) return false;
        if (tzmin > tmin) tmin = tzmin;
        if (tzmax < tmax) tmax = tzmax;
        return tmin < lambdaMax && tmax > 0;
    }
};

}  // namespace

// ---------------------------------------------------------------- bookkeeping

namespace {

enum class Role { Out, Fixed, Loose, BodyPart };
constexpr int kColliderTag = 1, kBodyTag = 2;   // btCollisionObject user index: what the user pointer is

// A collider's own settings that its library shape depends on.
struct ShapeInputs {
    Vec3 center;
    Vec4Key key;
    bool isTrigger = false;
    bool operator==(const ShapeInputs&) const = default;
};

struct ColliderEntry {
    uint64_t serial = 0;                  // creation order; pairs are keyed and reported in it
    bool dead = false;                    // dropped; freed at the next full sync
    uint64_t key = 0;                     // of the handle
    Ref<Collider> ref;
    bool isController = false;
    int kind = 4;                         // of its type: see Impl::KindOf
    const void* owner = nullptr;          // the scene object, as an identity only
    Role role = Role::Out;
    bool trigger = false;
    ColliderShape shape;                  // what the library shape was built from
    // The volume as of the last sync that looked at it, for the exact part of casts (a sync looks
    // at everything that moved); the library's copy may lag it by the sync tolerance.
    ColliderShape exact;
    Quat exactInverse;                    // of exact's rotation
    bool exactValid = false;
    void SetExact(const ColliderShape& s) {
        exact = s;
        exactInverse = s.rotation.Inverse();
        exactValid = true;
    }
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btCollisionObject> object;   // Fixed and Loose
    uint64_t body = 0;                    // BodyPart: the body's serial
    btTransform local;                    // BodyPart: pose relative to the body
    // What the library objects were last brought up to date from; unchanged, the sync skips them.
    uint64_t poseVersion = ~uint64_t{0};
    ShapeInputs inputs;
    // What the role was last worked out from.
    uint64_t roleVersion = 0;
    Ref<RigidBody> bodyRef;
    bool objectHasController = false;
};

struct BodyEntry {
    uint64_t serial = 0;
    uint64_t key = 0;
    Ref<RigidBody> ref;
    const void* owner = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    std::vector<ColliderEntry*> parts, nextParts;   // by child index; nextParts is gathered each sync
    bool dirty = true;
    bool kinematic = false, useGravity = true;
    float mass = 1;
    // What the last step wrote, to tell a script's change from the simulation's.
    Vec3 writtenPosition, writtenVelocity, writtenAngular;
    Quat writtenRotation;
    Vec3 velocityBeforeStep;
};

struct PairKey {
    uint64_t a = 0, b = 0;   // serials, a < b
    auto operator<=>(const PairKey&) const = default;
};
PairKey MakeKey(uint64_t x, uint64_t y) { return x < y ? PairKey{x, y} : PairKey{y, x}; }

struct ContactInfo {
    ColliderEntry* a = nullptr;
    ColliderEntry* b = nullptr;
    Vec3 point, normalOnB;   // point: halfway between the two surfaces
};

}  // namespace

struct PhysicsWorld::Impl {
    World& world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    CountingBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<SteppedWorld> dynamics;

    uint64_t nextSerial = 1;
    uint64_t roleVersion = 1;   // raised whenever a body or controller comes or goes
    // In creation order (serials grow); entries stay where they are until a full sync frees the dead.
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    bool haveDead = false;
    std::map<uint64_t, BodyEntry> bodies;
    std::unordered_map<uint64_t, ColliderEntry*> colliderByKey;   // handle key -> entry
    std::unordered_map<uint64_t, uint64_t> bodyByKey;             // handle key -> serial
    std::vector<ColliderEntry*> loose;          // gathered by each full sync
    std::vector<ColliderEntry*> pendingFixed;   // built by this sync, not yet in the library's world
    std::vector<Ref<SceneObject>> moved;        // scratch for the objects moved since the last sync
    // The collider types, to tell colliders among an object's components without a cast.
    const TypeInfo* colliderTypes[4] = {&TypeInfoFor<BoxCollider>(), &TypeInfoFor<SphereCollider>(),
                                        &TypeInfoFor<CapsuleCollider>(), &TypeInfoFor<CharacterController>()};
    bool IsColliderType(const TypeInfo* t) const {
        return t == colliderTypes[0] || t == colliderTypes[1] || t == colliderTypes[2] || t == colliderTypes[3];
    }

    // A trigger pair overlapping after a step; `before`: it overlapped after the step ahead of it too.
    struct TriggerPair {
        PairKey key;
        Ref<Collider> a, b;   // in creation order
        bool before = false;
    };
    static bool KeyLess(const TriggerPair& x, const TriggerPair& y) { return x.key < y.key; }
    std::vector<TriggerPair> triggerPairs;   // overlapping after the last step, by key
    std::set<PairKey> contactPairs;

    explicit Impl(World& w) : world(w) {
        dynamics = std::make_unique<SteppedWorld>(&dispatcher, &broadphase, &solver, &config);
        dynamics->setGravity(btVector3(0, -9.81f, 0));
        // Fixed geometry is kept asleep and its bounds updated only when it moves.
        dynamics->setForceUpdateAllAabbs(false);
        dispatcher.setNearCallback(SolidPairsOnly);
    }

    // The library's world lets go of every object it still holds; the objects go after it.
    ~Impl() { dynamics.reset(); }

    // ---- lookups

    ColliderEntry* Resolve(const btCollisionObject* o, int child) {
        if (o->getUserIndex() == kColliderTag) return static_cast<ColliderEntry*>(o->getUserPointer());
        if (o->getUserIndex() == kBodyTag) {
            auto* b = static_cast<BodyEntry*>(o->getUserPointer());
            if (b->parts.empty()) return nullptr;
            return b->parts[std::clamp<int>(child, 0, int(b->parts.size()) - 1)];
        }
        return nullptr;
    }

    const void* OwnerOf(const btCollisionObject* o) {
        if (o->getUserIndex() == kColliderTag) return static_cast<ColliderEntry*>(o->getUserPointer())->owner;
        if (o->getUserIndex() == kBodyTag) return static_cast<BodyEntry*>(o->getUserPointer())->owner;
        return nullptr;
    }

    ColliderEntry* Find(const Collider& c) {
        auto it = colliderByKey.find(KeyOf(c));
        return it == colliderByKey.end() ? nullptr : it->second;
    }

    // ---- adding and removing

    void Add(Collider& c) {
        uint64_t key = KeyOf(c);
        if (colliderByKey.count(key)) return;
        colliders.push_back(std::make_unique<ColliderEntry>());
        ColliderEntry& e = *colliders.back();
        e.serial = nextSerial++;
        e.key = key;
        e.ref = &c;
        e.isController = dynamic_cast<CharacterController*>(&c) != nullptr;
        e.kind = KindOf(&c.Type());
        e.owner = &c.Object();
        colliderByKey[key] = &e;
        c.Object().WatchPose();
        if (e.isController) ++roleVersion;
    }

    void Add(RigidBody& r) {
        uint64_t key = KeyOf(r);
        if (bodyByKey.count(key)) return;
        BodyEntry& b = bodies[nextSerial];
        bodiesStale = true;
        b.serial = nextSerial++;
        b.key = key;
        b.ref = &r;
        b.owner = &r.Object();
        bodyByKey[key] = b.serial;
        ++roleVersion;
    }

    void TearDown(BodyEntry& b) {
        if (b.rb) dynamics->removeRigidBody(b.rb.get());
        b.rb.reset();
        b.compound.reset();
        b.parts.clear();
        b.dirty = true;
    }

    void TakeOut(ColliderEntry& e) {
        settingsStale = true;
        if (e.object && e.object->getBroadphaseHandle()) dynamics->removeCollisionObject(e.object.get());
        e.object.reset();
        if (e.role == Role::BodyPart) {
            auto it = bodies.find(e.body);
            if (it != bodies.end()) TearDown(it->second);   // its compound holds this shape
        }
        e.btShape.reset();
        e.exactValid = false;
        e.role = Role::Out;
        e.body = 0;
    }

    void DropCollider(ColliderEntry& e) {
        TakeOut(e);
        colliderByKey.erase(e.key);
        if (e.isController) ++roleVersion;
        e.dead = true;
        e.ref.Reset();
        haveDead = true;
    }

    void DropBody(std::map<uint64_t, BodyEntry>::iterator it) {
        TearDown(it->second);
        for (auto& c : colliders)
            if (!c->dead && c->role == Role::BodyPart && c->body == it->first) TakeOut(*c);
        bodyByKey.erase(it->second.key);
        bodies.erase(it);
        bodiesStale = true;
        ++roleVersion;
    }

    void ForgetObject(SceneObject& o) {
        for (Collider* c : o.GetComponents<Collider>())
            if (auto it = colliderByKey.find(KeyOf(*c)); it != colliderByKey.end()) DropCollider(*it->second);
        for (RigidBody* r : o.GetComponents<RigidBody>())
            if (auto it = bodyByKey.find(KeyOf(*r)); it != bodyByKey.end()) {
                uint64_t serial = it->second;
                DropBody(bodies.find(serial));
            }
    }

    // ---- bringing the library up to date with the scene

    Role DesiredRole(ColliderEntry& e, Collider& c, uint64_t& bodySerial) {
        if (!c.IsActiveAndEnabled()) return Role::Out;
        if (e.isController) return Role::Loose;
        if (e.roleVersion != roleVersion || (!e.bodyRef.IsNull() && !e.bodyRef)) {
            e.roleVersion = roleVersion;
            e.bodyRef = c.Object().GetComponent<RigidBody>();
            e.objectHasController = c.Object().GetComponent<CharacterController>() != nullptr;
        }
        RigidBody* r = e.bodyRef.Get();
        if (r && !c.isTrigger) {
            Add(*r);   // a body whose creation hook has not run yet
            bodySerial = bodyByKey[KeyOf(*r)];
            return Role::BodyPart;
        }
        return r || e.objectHasController ? Role::Loose : Role::Fixed;
    }

    void Build(ColliderEntry& e, Role role, uint64_t bodySerial, const ColliderShape& shape, const SceneObject& o) {
        TakeOut(e);
        e.role = role;
        e.trigger = shape.isTrigger && !e.isController;
        e.shape = shape;
        e.SetExact(shape);
        e.btShape = MakeShape(shape);
        if (role == Role::BodyPart) {
            e.body = bodySerial;
            e.local = Pose(o.Position(), o.Rotation()).inverse() * Pose(shape.center, shape.rotation);
            bodies[bodySerial].dirty = true;
            return;
        }
        e.object = std::make_unique<btCollisionObject>();
        btCollisionObject& obj = *e.object;
        obj.setCollisionShape(e.btShape.get());
        obj.setWorldTransform(Pose(shape.center, shape.rotation));
        obj.setUserIndex(kColliderTag);
        obj.setUserPointer(&e);
        int flags = role == Role::Fixed ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
        if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        obj.setCollisionFlags(flags);
        obj.setActivationState(role == Role::Fixed ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
        if (role == Role::Fixed) pendingFixed.push_back(&e);   // in one batch at the end of the sync
        else dynamics->addCollisionObject(&obj, kMovingGroup, kFixedGroup | kMovingGroup);
    }

    void SyncCollider(ColliderEntry& e, Collider& c) {
        uint64_t bodySerial = 0;
        Role role = DesiredRole(e, c, bodySerial);
        if (role == Role::Out) {
            if (e.role != Role::Out) TakeOut(e);
            e.poseVersion = ~uint64_t{0};
            return;
        }
        // Most colliders are level geometry that never moves: skip them cheaply when nothing changed.
        uint64_t version = c.Object().PoseVersion();
        ShapeInputs inputs = Inputs(c);
        if (role == e.role && role != Role::BodyPart && e.object && version == e.poseVersion && inputs == e.inputs) {
            if (role == Role::Loose) loose.push_back(&e);
            return;
        }
        e.poseVersion = version;
        e.inputs = inputs;
        ColliderShape shape = c.WorldShape();
        e.SetExact(shape);
        bool trigger = shape.isTrigger && !e.isController;
        if (role != e.role || trigger != e.trigger || bodySerial != e.body || !SameDimensions(shape, e.shape)) {
            Build(e, role, bodySerial, shape, c.Object());
        } else if (role == Role::BodyPart) {
            const SceneObject& o = c.Object();
            btTransform local = Pose(o.Position(), o.Rotation()).inverse() * Pose(shape.center, shape.rotation);
            if (!Near(FromBt(local.getOrigin()), FromBt(e.local.getOrigin())) ||
                !Near(FromBt(local.getRotation()), FromBt(e.local.getRotation()))) {
                e.local = local;
                bodies[e.body].dirty = true;
            }
        } else if (!Near(shape.center, e.shape.center) || !Near(shape.rotation, e.shape.rotation)) {
            e.shape = shape;
            e.object->setWorldTransform(Pose(shape.center, shape.rotation));
            if (e.object->getBroadphaseHandle()) dynamics->updateSingleAabb(e.object.get());
        }
        if (role == Role::BodyPart) bodies[e.body].nextParts.push_back(&e);
        if (role == Role::Loose) loose.push_back(&e);
    }

    void BuildBody(BodyEntry& b, RigidBody& r) {
        TearDown(b);
        const SceneObject& o = r.Object();
        b.parts = b.nextParts;
        b.kinematic = r.isKinematic;
        b.useGravity = r.useGravity;
        b.mass = r.mass;
        b.compound = std::make_unique<btCompoundShape>();
        for (ColliderEntry* p : b.parts) b.compound->addChildShape(p->local, p->btShape.get());
        float mass = b.kinematic ? 0.0f : std::max(r.mass, 1e-3f);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) b.compound->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia);
        info.m_startWorldTransform = Pose(o.Position(), o.Rotation());
        info.m_friction = 0.5f;
        b.rb = std::make_unique<btRigidBody>(info);
        btRigidBody& rb = *b.rb;
        rb.setUserIndex(kBodyTag);
        rb.setUserPointer(&b);
        if (b.kinematic) rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (!b.useGravity) rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // Bodies never fall asleep: a sleeping rock would not notice the ground going away.
        rb.setActivationState(DISABLE_DEACTIVATION);
        dynamics->addRigidBody(&rb, kMovingGroup, kFixedGroup | kMovingGroup);
        if (!b.useGravity) rb.setGravity(btVector3(0, 0, 0));
        if (!b.kinematic) {
            rb.setLinearVelocity(ToBt(r.velocity));
            rb.setAngularVelocity(ToBt(r.angularVelocity));
        }
        b.writtenPosition = o.Position();
        b.writtenRotation = o.Rotation();
        b.writtenVelocity = r.velocity;
        b.writtenAngular = r.angularVelocity;
        b.dirty = false;
    }

    void SyncBody(BodyEntry& b, RigidBody& r) {
        const SceneObject& o = r.Object();
        if (b.nextParts.empty() || !o.ActiveInHierarchy()) {
            if (b.rb) TearDown(b);
            return;
        }
        if (b.dirty || !b.rb || b.nextParts != b.parts || NeedsRebuild(b, r)) {
            BuildBody(b, r);
            return;
        }
        SyncBodyState(b, r);
    }

    static bool NeedsRebuild(const BodyEntry& b, const RigidBody& r) {
        return b.kinematic != r.isKinematic || b.useGravity != r.useGravity || b.mass != r.mass;
    }

    // A script's moves and velocities, on a body whose parts and settings are as built.
    void SyncBodyState(BodyEntry& b, RigidBody& r) {
        const SceneObject& o = r.Object();
        btRigidBody& rb = *b.rb;
        Vec3 p = o.Position();
        Quat q = o.Rotation();
        if (!Near(p, b.writtenPosition) || !Near(q, b.writtenRotation)) {   // moved by a script
            rb.setWorldTransform(Pose(p, q));
            rb.setInterpolationWorldTransform(rb.getWorldTransform());
            dynamics->updateSingleAabb(&rb);
            b.writtenPosition = p;
            b.writtenRotation = q;
        }
        if (!b.kinematic) {
            if (r.velocity != b.writtenVelocity) rb.setLinearVelocity(ToBt(r.velocity));
            if (r.angularVelocity != b.writtenAngular) rb.setAngularVelocity(ToBt(r.angularVelocity));
        }
    }

    // Queries (casts, moves) see the scene as it is at the call. Nothing moved, switched or was added
    // since the last sync in this frame means there is nothing to bring up to date; a collider's own
    // settings written directly by a script are picked up by the next frame's query or step.
    //
    // Every collider is looked at once per frame at most (the frame's first query or step), and
    // whenever objects, components or their activity changed; otherwise only the colliders below the
    // objects that moved since the last sync are, and the bodies (a handful, whose velocities scripts
    // set between steps). A query between two steps with nothing moved leaves the bodies' velocities
    // to the step: they change no cast or move.
    void SyncForQuery(bool forStep = false) {
        if (SceneObject::ChangeEpoch() != syncedEpoch) return Sync();
        if (world.Frame() != syncedFrame) {
            syncedFrame = world.Frame();
            if (!SettingsUnchanged()) return Sync();
        }
        SyncMoved(forStep);
    }

    // The once-a-frame look at every collider: the settings a script may have written directly.
    bool SettingsUnchanged() {
        if (settingsStale) {
            for (auto& e : colliders) {
                if (e->dead || e->role == Role::Out) continue;
                Collider* c = e->ref.Get();
                if (!c || !(Inputs(*c) == e->inputs)) return false;
            }
            return true;
        }
        // The colliders lie all over the heap: each is fetched a few entries ahead of its look.
        constexpr size_t kAhead = 8;
        const size_t n = watchedSettings.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n) __builtin_prefetch(watchedSettings[i + kAhead].collider);
            const WatchedSettings& w = watchedSettings[i];
            const Collider& c = *w.collider;
            // The same bytes as at the sync mean the same numbers, unless one is not a number: then,
            // and wherever a byte differs, the numbers themselves are compared.
            if (!w.exactOnly && w.bytes.Same(c)) continue;
            if (!(c.center == w.inputs.center && c.isTrigger == w.inputs.isTrigger && SameKey(c, w.kind, w.inputs.key)))
                return false;
        }
        return true;
    }
    // A collider's settings as raw bytes: its centre with the trigger flag, and its own size settings
    // (at most 12 bytes, read as 8 and the last 4). Four loads and compares where the numbers take a
    // dozen compares and a switch.
    struct SettingsBytes {
        const unsigned char* size8 = nullptr;   // the first 8 size bytes (for a 4-byte size: the centre's)
        const unsigned char* size4 = nullptr;   // the last 4
        uint64_t centre = 0, rest = 0, sizeFirst = 0;
        uint32_t sizeLast = 0;
        // The centre's z and the flag after it; what follows them is not a setting.
        static constexpr uint64_t kRestMask = 0xFF'FFFF'FFFFull;
        static uint64_t Load8(const void* p) {
            uint64_t v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        static uint32_t Load4(const void* p) {
            uint32_t v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        static const unsigned char* At(const void* p) { return static_cast<const unsigned char*>(p); }
        bool Same(const Collider& c) const {
            return ((Load8(&c.center) ^ centre) | ((Load8(&c.center.z) ^ rest) & kRestMask) | (Load8(size8) ^ sizeFirst) |
                    (Load4(size4) ^ sizeLast)) == 0;
        }
        // False when a collider of this kind does not lie as read above.
        bool Take(const Collider& c, int kind) {
            const unsigned char* base = At(&c);
            const unsigned char* centreAt = At(&c.center);
            if (At(&c.isTrigger) != centreAt + 12 || centreAt + 16 > base + sizeof(Collider)) return false;
            const unsigned char* first = nullptr;
            size_t length = 0;
            switch (kind) {
                case 0: first = At(&static_cast<const BoxCollider&>(c).size), length = 12; break;
                case 1: first = At(&static_cast<const SphereCollider&>(c).radius), length = 4; break;
                case 2: {
                    const auto& k = static_cast<const CapsuleCollider&>(c);
                    if (At(&k.height) != At(&k.radius) + 4 || At(&k.direction) != At(&k.radius) + 8) return false;
                    first = At(&k.radius), length = 12;
                    break;
                }
                case 3: {
                    const auto& k = static_cast<const CharacterController&>(c);
                    if (At(&k.height) != At(&k.radius) + 4) return false;
                    first = At(&k.radius), length = 8;
                    break;
                }
                default: return false;
            }
            size8 = length >= 8 ? first : centreAt;
            size4 = first + length - 4;
            centre = Load8(centreAt);
            rest = Load8(&c.center.z);
            sizeFirst = Load8(size8);
            sizeLast = Load4(size4);
            return true;
        }
    };
    // Collider::ShapeKey without the call through the table: the look reads hundreds a frame, and
    // every ray asks it of the body parts it meets.
    Vec4Key ShapeKeyOf(const Collider& c, const TypeInfo* t) const {
        if (t == colliderTypes[0]) return static_cast<const BoxCollider&>(c).ShapeKey();
        if (t == colliderTypes[1]) return static_cast<const SphereCollider&>(c).ShapeKey();
        if (t == colliderTypes[2]) return static_cast<const CapsuleCollider&>(c).ShapeKey();
        if (t == colliderTypes[3]) return static_cast<const CharacterController&>(c).ShapeKey();
        return c.ShapeKey();
    }
    ShapeInputs Inputs(const Collider& c) const { return ShapeInputs{c.center, ShapeKeyOf(c, &c.Type()), c.isTrigger}; }
    // ShapeKeyOf compared in place, by the index of the collider's type in colliderTypes (4: another
    // type): the once-a-frame look makes it hundreds of times a frame, and a call each costs more
    // than the compare.
    int KindOf(const TypeInfo* t) const {
        for (int i = 0; i < 4; ++i)
            if (t == colliderTypes[i]) return i;
        return 4;
    }
    // Inputs(c) == e.inputs, read in place.
    [[gnu::always_inline]] static bool SameInputs(const Collider& c, const ColliderEntry& e) {
        return c.center == e.inputs.center && c.isTrigger == e.inputs.isTrigger && SameKey(c, e.kind, e.inputs.key);
    }
    [[gnu::always_inline]] static bool SameKey(const Collider& c, int kind, const Vec4Key& key) {
        switch (kind) {
            case 0: return static_cast<const BoxCollider&>(c).ShapeKey() == key;
            case 1: return static_cast<const SphereCollider&>(c).ShapeKey() == key;
            case 2: return static_cast<const CapsuleCollider&>(c).ShapeKey() == key;
            case 3: return static_cast<const CharacterController&>(c).ShapeKey() == key;
            default: return c.ShapeKey() == key;
        }
    }
    // The colliders in the library and their settings as the last full sync left them, side by side
    // for the once-a-frame look (a walk over the entries themselves reads a few times the memory),
    // in the order they lie in memory. Stale once a collider went in or out since. The look runs only
    // while the change epoch is where that sync left it, so every collider listed is still there:
    // anything destroyed moves the epoch before it is freed.
    struct WatchedSettings {
        const Collider* collider;
        int kind;   // see KindOf
        ShapeInputs inputs;
        SettingsBytes bytes;     // as the sync left them
        bool exactOnly = false;  // one of them is not a number, or the bytes could not be taken
    };
    std::vector<WatchedSettings> watchedSettings;
    bool settingsStale = true;
    void TakeSettings() {
        watchedSettings.clear();
        for (auto& e : colliders)
            if (!e->dead && e->role != Role::Out)
                if (const Collider* c = e->ref.Get()) {
                    WatchedSettings w{c, KindOf(&c->Type()), e->inputs, {}, false};
                    const ShapeInputs& in = e->inputs;
                    const bool numbers = !std::isnan(in.center.x) && !std::isnan(in.center.y) && !std::isnan(in.center.z) &&
                                         !std::isnan(in.key.a) && !std::isnan(in.key.b) && !std::isnan(in.key.c) &&
                                         !std::isnan(in.key.d);
                    w.exactOnly = !numbers || !w.bytes.Take(*c, w.kind);
                    watchedSettings.push_back(w);
                }
        std::sort(watchedSettings.begin(), watchedSettings.end(),
                  [](const WatchedSettings& a, const WatchedSettings& b) { return std::less<>()(a.collider, b.collider); });
        settingsStale = false;
    }
    uint64_t syncedEpoch = ~uint64_t{0};
    int64_t syncedFrame = -1;

    void Sync() {
        syncedFrame = world.Frame();
        world.TakeMovedObjects(moved);   // all of them are looked at below
        // Drop what was destroyed first, so that nothing below resolves a dead handle.
        for (auto it = bodies.begin(); it != bodies.end();) {
            auto next = std::next(it);
            if (!it->second.ref) DropBody(it);
            it = next;
        }
        for (auto& c : colliders)
            if (!c->dead && !c->ref) DropCollider(*c);
        loose.clear();   // it may point at dead entries
        if (haveDead) {
            std::erase_if(colliders, [](const std::unique_ptr<ColliderEntry>& c) { return c->dead; });
            haveDead = false;
        }
        for (auto& [s, b] : bodies) b.nextParts.clear();
        for (auto& c : colliders) SyncCollider(*c, *c->ref.Get());
        AddPendingFixed();
        for (auto& [s, b] : bodies) SyncBody(b, *b.ref.Get());
        syncedEpoch = SceneObject::ChangeEpoch();
        TakeSettings();
        TakeBodies();
    }

    // The bodies in creation order with their components, for the look at them at every query: as
    // they stand until the change epoch moves (a destroyed component moves it before anything else
    // runs). Stale once a body came or went.
    struct LiveBody {
        BodyEntry* entry;
        RigidBody* body;   // null: destroyed when the list was taken
    };
    std::vector<LiveBody> liveBodies;
    bool bodiesStale = true;
    void TakeBodies() {
        liveBodies.clear();
        for (auto& [s, b] : bodies) liveBodies.push_back({&b, b.ref.Get()});
        bodiesStale = false;
    }

    // Only the colliders below objects that moved; anything more than a move falls back to a full sync.
    void SyncMoved(bool forStep) {
        world.TakeMovedObjects(moved);
        // A body's pose changes only with a move of its object (which holds its colliders, so it is
        // watched): without one, only its velocities can have changed.
        const bool bodyStates = forStep || !moved.empty();
        bool full = false;
        for (const Ref<SceneObject>& r : moved)
            if (SceneObject* o = r.Get(); o && !full) full = !SyncMovedBelow(*o);
        if (!full && bodiesStale) TakeBodies();
        if (!full)
            for (const LiveBody& live : liveBodies) {
                BodyEntry& b = *live.entry;
                RigidBody* r = live.body;
                if (!r) {
                    full = true;
                    break;
                }
                if (!b.rb) continue;   // not simulated: only a full sync can bring it in
                if (b.dirty || NeedsRebuild(b, *r) || !r->Object().ActiveInHierarchy()) {
                    full = true;
                    break;
                }
                if (bodyStates) SyncBodyState(b, *r);
            }
        AddPendingFixed();
        if (full) Sync();
    }

    bool SyncMovedBelow(SceneObject& o) {
        for (auto& c : o.Components())
            if (IsColliderType(&c->Type()))
                if (ColliderEntry* e = Find(static_cast<Collider&>(*c)); e && !SyncMovedCollider(*e, static_cast<Collider&>(*c)))
                    return false;
        for (SceneObject* child : o.Children())
            if (child->PoseWatched() && !SyncMovedBelow(*child)) return false;
        return true;
    }

    // A collider whose object may have moved; false when more than its pose changed.
    bool SyncMovedCollider(ColliderEntry& e, Collider& c) {
        uint64_t bodySerial = 0;
        Role role = DesiredRole(e, c, bodySerial);
        if (role != e.role || bodySerial != e.body) return false;
        if (role == Role::Out) return true;
        uint64_t version = c.Object().PoseVersion();
        if (!SameInputs(c, e)) return false;
        if (version == e.poseVersion) return true;
        ColliderShape shape = c.WorldShape();
        e.SetExact(shape);
        if (role == Role::BodyPart) {
            const SceneObject& o = c.Object();
            btTransform local = Pose(o.Position(), o.Rotation()).inverse() * Pose(shape.center, shape.rotation);
            if (!Near(FromBt(local.getOrigin()), FromBt(e.local.getOrigin())) ||
                !Near(FromBt(local.getRotation()), FromBt(e.local.getRotation())))
                return false;
            e.poseVersion = version;
            return true;
        }
        if (!e.object || !SameDimensions(shape, e.shape)) return false;
        e.poseVersion = version;
        if (!Near(shape.center, e.shape.center) || !Near(shape.rotation, e.shape.rotation)) {
            e.shape = shape;
            e.object->setWorldTransform(Pose(shape.center, shape.rotation));
            if (e.object->getBroadphaseHandle()) dynamics->updateSingleAabb(e.object.get());
        }
        return true;
    }

    // Fixed colliders built by this sync go into the broadphase together. A scene's geometry comes in
    // file order, often sorted along a street or a row of zones; one by one in that order the
    // broadphase's tree grows into a deep list and every insert and overlap test walks it. Shuffled
    // (the same way every run) and rebuilt once at the end, it stays shallow.
    void AddPendingFixed() {
        if (pendingFixed.empty()) return;
        constexpr size_t kBatch = 64;
        constexpr int kTopDownGroup = 8;
        const bool batch = pendingFixed.size() >= kBatch;
        if (batch) {
            uint64_t seed = 0x9e3779b97f4a7c15ull;
            for (size_t i = pendingFixed.size() - 1; i > 0; --i) {
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                std::swap(pendingFixed[i], pendingFixed[(seed >> 33) % (i + 1)]);
            }
        }
        for (ColliderEntry* e : pendingFixed)
            if (e->object && !e->object->getBroadphaseHandle())
                dynamics->addCollisionObject(e->object.get(), kFixedGroup, kMovingGroup);
        pendingFixed.clear();
        if (!batch) return;
        // The broadphase moves proxies that stay still into its set of fixed ones over its next
        // passes; run those now and balance that set, which every ray cast walks. Split all the way
        // down to a few leaves: the library's default leaves groups of 128 to a pairing pass that
        // takes the cube of their number, three quarters of a 10,000-zone scene's first frame.
        for (int i = 0; i < 3; ++i) broadphase.calculateOverlappingPairs(&dispatcher);
        broadphase.m_sets[1].optimizeTopDown(kTopDownGroup);
        ++broadphase.changes, ++broadphase.fixedChanges;
    }

    // ---- the step

    void Step(float dt) {
        SyncForQuery(true);
        for (auto& [s, b] : bodies)
            if (b.rb) b.velocityBeforeStep = FromBt(b.rb->getLinearVelocity());
        dynamics->stepSimulation(dt, 0, dt);
        WriteBack();
        // Overlaps as they are after the step, bodies and moved controllers included.
        dynamics->updateAabbs();
        broadphase.calculateOverlappingPairs(&dispatcher);
        // Taken out of the scratch for the callbacks, and handed back after them for the next step.
        std::vector<TriggerPair> overlaps = GatherTriggerOverlaps(std::move(overlapScratch));
        std::vector<std::pair<PairKey, ContactInfo>> contacts = GatherContacts();
        DeliverTriggers(overlaps);
        overlaps.clear();
        overlapScratch = std::move(overlaps);
        DeliverContacts(contacts);
    }

    void WriteBack() {
        for (auto& [s, b] : bodies) {
            if (!b.rb || b.kinematic) continue;
            RigidBody& r = *b.ref.Get();
            SceneObject& o = r.Object();
            const btTransform& t = b.rb->getWorldTransform();
            o.SetPosition(FromBt(t.getOrigin()));
            o.SetRotation(FromBt(t.getRotation()));
            r.velocity = FromBt(b.rb->getLinearVelocity());
            r.angularVelocity = FromBt(b.rb->getAngularVelocity());
            b.writtenPosition = o.Position();
            b.writtenRotation = o.Rotation();
            b.writtenVelocity = r.velocity;
            b.writtenAngular = r.angularVelocity;
        }
        // Triggers riding on bodies follow them.
        for (ColliderEntry* e : loose) {
            Collider* c = e->dead ? nullptr : e->ref.Get();
            if (!c || !e->object) continue;
            ColliderShape shape = c->WorldShape();
            if (Near(shape.center, e->shape.center) && Near(shape.rotation, e->shape.rotation)) continue;
            e->shape.center = shape.center;
            e->shape.rotation = shape.rotation;
            e->object->setWorldTransform(Pose(shape.center, shape.rotation));
        }
    }

    // The children of a trigger pair that touch; one for every pair of every step, so it and its
    // list are kept rather than made anew each time.
    struct Overlaps : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* first = nullptr;
        std::vector<std::pair<int, int>> children;   // (child of first, child of second)
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper*, int, int i1) override {
            if (cp.getDistance() > 0) return 0;
            auto c = w0->getCollisionObject() == first ? std::pair{i0, i1} : std::pair{i1, i0};
            if (std::find(children.begin(), children.end(), c) == children.end()) children.push_back(c);
            return 0;
        }
    };
    Overlaps overlapTest;
    std::vector<TriggerPair> overlapScratch;

    // What a trigger pair's narrow test was last given and found. Its answer depends on nothing but
    // the two objects' shapes, poses and activity, so a pair where none of these changed since the
    // last step (a car parked across a zone, someone standing in one) keeps it. A proxy's id is never
    // handed out twice (until the broadphase's pool is reset), and an object's shape is set once,
    // when it is built.
    struct OverlapMemo {
        uint64_t ids = 0;      // of the two proxies
        uint64_t resets = 0;   // of the pool they came from
        const btCollisionObject* objects[2] = {};
        const btCollisionShape* shapes[2] = {};
        int revisions[2] = {};   // of compound shapes
        int activity[2] = {}, flags[2] = {};
        float poses[2][12] = {};
        uint32_t first = 0, count = 0;   // its children in memoChildren
        bool SameInputs(const OverlapMemo& o) const {
            return ids == o.ids && resets == o.resets && objects[0] == o.objects[0] && objects[1] == o.objects[1] &&
                   shapes[0] == o.shapes[0] && shapes[1] == o.shapes[1] && revisions[0] == o.revisions[0] &&
                   revisions[1] == o.revisions[1] &&
                   activity[0] == o.activity[0] && activity[1] == o.activity[1] && flags[0] == o.flags[0] &&
                   flags[1] == o.flags[1] && std::memcmp(poses, o.poses, sizeof poses) == 0;   // bit for bit
        }
    };
    static OverlapMemo MemoOf(const btBroadphaseProxy* pa, const btBroadphaseProxy* pb) {
        OverlapMemo m;
        m.ids = (uint64_t(uint32_t(pa->m_uniqueId)) << 32) | uint32_t(pb->m_uniqueId);
        const btBroadphaseProxy* proxies[2] = {pa, pb};
        for (int i = 0; i < 2; ++i) {
            const auto* o = static_cast<const btCollisionObject*>(proxies[i]->m_clientObject);
            const btCollisionShape* shape = o->getCollisionShape();
            m.objects[i] = o;
            m.shapes[i] = shape;
            m.revisions[i] = shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getUpdateRevision() : 0;
            m.activity[i] = o->getActivationState();
            m.flags[i] = o->getCollisionFlags();
            const btTransform& t = o->getWorldTransform();
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) m.poses[i][r * 3 + c] = t.getBasis()[r][c];
            for (int c = 0; c < 3; ++c) m.poses[i][9 + c] = t.getOrigin()[c];
        }
        return m;
    }
    static bool IdsLess(const OverlapMemo& x, const OverlapMemo& y) { return x.ids < y.ids; }
    std::vector<OverlapMemo> memos, nextMemos;   // memos by ids: the last step's
    std::vector<std::pair<int, int>> memoChildren, nextMemoChildren;

    // The trigger pairs overlapping now, by key, each once; `found` lends its storage.
    std::vector<TriggerPair> GatherTriggerOverlaps(std::vector<TriggerPair> found) {
        found.clear();
        btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            btBroadphaseProxy* pa = pairs[i].m_pProxy0;
            btBroadphaseProxy* pb = pairs[i].m_pProxy1;
            auto* a = static_cast<btCollisionObject*>(pa->m_clientObject);
            auto* b = static_cast<btCollisionObject*>(pb->m_clientObject);
            if (a->hasContactResponse() && b->hasContactResponse()) continue;
            if (!TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax)) continue;
            if (OwnerOf(a) == OwnerOf(b)) continue;
            OverlapMemo memo = MemoOf(pa, pb);
            memo.resets = broadphase.resets;
            auto last = std::lower_bound(memos.begin(), memos.end(), memo, IdsLess);
            memo.first = uint32_t(nextMemoChildren.size());
            if (last != memos.end() && last->SameInputs(memo)) {
                nextMemoChildren.insert(nextMemoChildren.end(), memoChildren.begin() + last->first,
                                        memoChildren.begin() + last->first + last->count);
            } else {
                Overlaps& cb = overlapTest;
                cb.first = a;
                cb.children.clear();
                dynamics->contactPairTest(a, b, cb);
                nextMemoChildren.insert(nextMemoChildren.end(), cb.children.begin(), cb.children.end());
            }
            memo.count = uint32_t(nextMemoChildren.size()) - memo.first;
            nextMemos.push_back(memo);
            for (size_t j = memo.first; j < nextMemoChildren.size(); ++j) {
                auto [ia, ib] = nextMemoChildren[j];
                ColliderEntry* ea = Resolve(a, ia);
                ColliderEntry* eb = Resolve(b, ib);
                if (!ea || !eb) continue;
                if (eb->serial < ea->serial) std::swap(ea, eb);
                found.push_back(TriggerPair{MakeKey(ea->serial, eb->serial), ea->ref, eb->ref});
            }
        }
        std::sort(nextMemos.begin(), nextMemos.end(), IdsLess);
        memos.swap(nextMemos);
        memoChildren.swap(nextMemoChildren);
        nextMemos.clear();
        nextMemoChildren.clear();
        // A key's colliders are the same whichever child pair found it: any one of them will do.
        std::sort(found.begin(), found.end(), KeyLess);
        found.erase(std::unique(found.begin(), found.end(), [](const TriggerPair& x, const TriggerPair& y) { return x.key == y.key; }),
                    found.end());
        return found;
    }

    std::vector<std::pair<PairKey, ContactInfo>> GatherContacts() {
        std::map<PairKey, ContactInfo> touching;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            if (!a->hasContactResponse() || !b->hasContactResponse()) continue;
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                if (pt.getDistance() > kTouchDistance) continue;
                ColliderEntry* ea = Resolve(a, pt.m_index0);
                ColliderEntry* eb = Resolve(b, pt.m_index1);
                if (!ea || !eb || ea->owner == eb->owner) continue;
                // Reported in creation order, whichever side the library put first.
                Vec3 between = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                ContactInfo info{ea, eb, between, FromBt(pt.m_normalWorldOnB)};
                if (eb->serial < ea->serial) {
                    std::swap(info.a, info.b);
                    info.normalOnB = -info.normalOnB;
                }
                touching.emplace(MakeKey(ea->serial, eb->serial), info);
            }
        }
        std::vector<std::pair<PairKey, ContactInfo>> began;
        std::set<PairKey> now;
        for (auto& [k, info] : touching) {
            now.insert(k);
            if (!contactPairs.count(k)) began.emplace_back(k, info);
        }
        contactPairs = std::move(now);
        return began;
    }

    // ---- callbacks

    static bool Participates(const Collider* c) {
        return c && c->IsActiveAndEnabled() && !c->Object().IsDestroyRequested();
    }

    template <class F>
    void ToEveryComponent(SceneObject& o, const char* hook, F&& call) {
        // Disabled components hear about it too; a snapshot, as callbacks may add components. A
        // trigger's stay is heard every step: the snapshot's storage is lent from spares (a callback
        // may deliver again before this one is done, so each delivery holds its own).
        std::vector<Ref<Component>> list;
        if (!spareSnapshots.empty()) {
            list = std::move(spareSnapshots.back());
            spareSnapshots.pop_back();
        }
        for (auto& c : o.Components()) list.emplace_back(c.get());
        for (auto& r : list)
            if (Component* c = r.Get()) world.Guard(c, hook, [&] { call(*c); });
        list.clear();
        spareSnapshots.push_back(std::move(list));
    }
    std::vector<std::vector<Ref<Component>>> spareSnapshots;

    enum class TriggerEvent { Enter, Stay, Exit };

    void DeliverTrigger(TriggerEvent ev, Collider& a, Collider& b) {
        const char* hook = ev == TriggerEvent::Enter ? "OnTriggerEnter" : ev == TriggerEvent::Stay ? "OnTriggerStay" : "OnTriggerExit";
        auto send = [ev](Component& c, Collider& other) {
            if (ev == TriggerEvent::Enter) c.OnTriggerEnter(other);
            else if (ev == TriggerEvent::Stay) c.OnTriggerStay(other);
            else c.OnTriggerExit(other);
        };
        Ref<Collider> ra = &a, rb = &b;
        ToEveryComponent(a.Object(), hook, [&](Component& c) { if (rb) send(c, *rb.Get()); });
        ToEveryComponent(b.Object(), hook, [&](Component& c) { if (ra) send(c, *ra.Get()); });
    }

    // `now`: the pairs overlapping after this step, by key.
    void DeliverTriggers(std::vector<TriggerPair>& now) {
        // Leaving first: walking from one zone straight into the next ends with the new one entered.
        // Both lists are in key order: one walk down them finds what left and what stayed.
        std::vector<std::pair<Ref<Collider>, Ref<Collider>>> exits;
        auto was = triggerPairs.begin();
        for (TriggerPair& p : now) {
            for (; was != triggerPairs.end() && was->key < p.key; ++was) exits.emplace_back(was->a, was->b);
            p.before = was != triggerPairs.end() && was->key == p.key;
            if (p.before) ++was;
        }
        for (; was != triggerPairs.end(); ++was) exits.emplace_back(was->a, was->b);
        triggerPairs.assign(now.begin(), now.end());
        // A side that was switched off, deactivated or destroyed while inside gets no exit.
        for (auto& [ra, rb] : exits)
            if (Participates(ra.Get()) && Participates(rb.Get())) DeliverTrigger(TriggerEvent::Exit, *ra.Get(), *rb.Get());
        for (bool stays : {false, true})
            for (const TriggerPair& p : now) {
                if (p.before != stays) continue;
                if (!Participates(p.a.Get()) || !Participates(p.b.Get())) {
                    // switched off by an earlier callback of this step
                    auto it = std::lower_bound(triggerPairs.begin(), triggerPairs.end(), p, KeyLess);
                    if (it != triggerPairs.end() && it->key == p.key) triggerPairs.erase(it);
                    continue;
                }
                DeliverTrigger(stays ? TriggerEvent::Stay : TriggerEvent::Enter, *p.a.Get(), *p.b.Get());
            }
    }

    Vec3 VelocityOf(const ColliderEntry& e) {
        if (e.role == Role::BodyPart) {
            auto it = bodies.find(e.body);
            return it != bodies.end() ? it->second.velocityBeforeStep : Vec3{};
        }
        if (e.isController)
            if (auto* cc = static_cast<CharacterController*>(e.ref.Get())) return cc->velocity;
        return {};
    }

    void DeliverContacts(const std::vector<std::pair<PairKey, ContactInfo>>& began) {
        struct Side {
            Ref<Collider> self, other;
            Vec3 normal, relativeVelocity;
        };
        std::vector<std::pair<Side, Side>> events;
        std::vector<Vec3> points;
        for (auto& [k, info] : began) {
            Vec3 va = VelocityOf(*info.a), vb = VelocityOf(*info.b);
            events.push_back({Side{info.a->ref, info.b->ref, info.normalOnB, vb - va},
                              Side{info.b->ref, info.a->ref, -info.normalOnB, va - vb}});
            points.push_back(info.point);
        }
        for (size_t i = 0; i < events.size(); ++i)
            for (const Side* s : {&events[i].first, &events[i].second}) {
                if (!Participates(s->self.Get()) || !Participates(s->other.Get())) break;
                Collision collision;
                collision.collider = s->other.Get();
                collision.point = points[i];
                collision.normal = s->normal;
                collision.relativeVelocity = s->relativeVelocity;
                ToEveryComponent(s->self.Get()->Object(), "OnCollisionEnter", [&](Component& c) {
                    if (s->other) c.OnCollisionEnter(collision);
                });
            }
    }

    // ---- casts and moves

    // Cast regions, innermost last. A region's leaves are those of both broadphase trees whose boxes
    // meet the region's, in the order the broadphase's own ray walk visits them (its second tree
    // after its first, the second child of a node before the first): a ray inside the region then
    // finds, by testing just those leaves, exactly the candidates the walk would, in the same order.
    struct Leaf {
        float bounds[2][3];   // {mins, maxs}
        const btCollisionObject* object;
    };
    struct Region {
        btVector3 min, max;
        uint64_t gathered = ~uint64_t{0};   // the broadphase's change count when the leaves were found
        // Each leaf's box and object, copied out in one flat run: the car casts dozens of rays in a
        // region, and each then walks this array instead of chasing nodes and proxies.
        std::vector<Leaf> leaves;
    };
    // Kept from one region to the next so that their arrays keep their room; the first `regionDepth`
    // are the live ones.
    std::vector<Region> regions;
    size_t regionDepth = 0;
    std::vector<const btDbvtNode*> walk;   // scratch
    std::vector<const btCollisionObject*> rayFound;   // scratch of Raycast, which never runs a script

    // The resting tree's leaves in a box somewhat larger than a region asked for, in the walk's
    // order, kept while that tree keeps its shape. The car, the camera and the bot's sight each open
    // a region every frame a little further on; most of them then take their resting leaves from
    // here instead of walking the tree. Leaves of a box within the area are those of the area that
    // meet the box, in the same order: a walk that prunes more visits what it keeps in the same order.
    struct RestingArea {
        btVector3 min, max;
        uint64_t gathered = ~uint64_t{0};   // the broadphase's count of changes to the resting tree
        uint64_t used = 0;
        std::vector<Leaf> leaves;
    };
    static constexpr float kAreaSlack = 2.0f;   // metres beyond the region on each side
    RestingArea areas[4];
    uint64_t areaUses = 0;

    void BeginRegion(Vec3 min, Vec3 max) {
        if (regionDepth == regions.size()) regions.emplace_back();
        Region& r = regions[regionDepth++];
        r.min = ToBt(min);
        r.max = ToBt(max);
        r.gathered = ~uint64_t{0};
        r.leaves.clear();
    }
    void EndRegion() {
        if (regionDepth > 0) --regionDepth;
    }

    // The leaves of `tree` whose boxes meet `box`, appended in the walk's order.
    void Walk(const btDbvt& tree, const btVector3& min, const btVector3& max, std::vector<Leaf>& out) {
        if (!tree.m_root) return;
        const btDbvtVolume box = btDbvtVolume::FromMM(min, max);
        walk.assign(1, tree.m_root);
        while (!walk.empty()) {
            const btDbvtNode* n = walk.back();
            walk.pop_back();
            if (!Intersect(n->volume, box)) continue;
            if (n->isleaf()) {
                const btVector3 lo = n->volume.Mins(), hi = n->volume.Maxs();
                out.push_back({{{lo.x(), lo.y(), lo.z()}, {hi.x(), hi.y(), hi.z()}},
                               static_cast<const btCollisionObject*>(static_cast<const btBroadphaseProxy*>(n->data)->m_clientObject)});
                continue;
            }
            walk.push_back(n->childs[0]);
            walk.push_back(n->childs[1]);
        }
    }

    static bool Within(const btVector3& min, const btVector3& max, const RestingArea& a) {
        for (int i = 0; i < 3; ++i)
            if (min[i] < a.min[i] || max[i] > a.max[i]) return false;
        return true;
    }

    // The resting area holding the box, its leaves gathered for the tree as it is now.
    const RestingArea& AreaFor(const btVector3& min, const btVector3& max) {
        RestingArea* pick = nullptr;
        for (RestingArea& a : areas)
            if (a.gathered == broadphase.fixedChanges && Within(min, max, a)) {
                pick = &a;
                break;
            }
        if (!pick) {
            pick = &areas[0];   // the one used longest ago
            for (RestingArea& a : areas)
                if (a.used < pick->used) pick = &a;
            const btVector3 slack(kAreaSlack, kAreaSlack, kAreaSlack);
            pick->min = min - slack;
            pick->max = max + slack;
            pick->leaves.clear();
            Walk(broadphase.m_sets[1], pick->min, pick->max, pick->leaves);
            pick->gathered = broadphase.fixedChanges;
        }
        pick->used = ++areaUses;
        return *pick;
    }

    void Gather(Region& r) {
        r.leaves.clear();
        Walk(broadphase.m_sets[0], r.min, r.max, r.leaves);
        const float lo[3] = {r.min.x(), r.min.y(), r.min.z()}, hi[3] = {r.max.x(), r.max.y(), r.max.z()};
        // The same test as the walk's at a leaf: neither box lies wholly beyond the other on an axis.
        auto meets = [&](const Leaf& leaf) {
            for (int i = 0; i < 3; ++i)
                if (hi[i] < leaf.bounds[0][i] || leaf.bounds[1][i] < lo[i]) return false;
            return true;
        };
        for (const Leaf& leaf : AreaFor(r.min, r.max).leaves)
            if (meets(leaf)) r.leaves.push_back(leaf);
        r.gathered = broadphase.changes;
    }

    // The region that holds the whole segment, its leaves up to date; nullptr when there is none.
    Region* RegionFor(const btVector3& from, const btVector3& to) {
        if (regionDepth == 0) return nullptr;
        Region& r = regions[regionDepth - 1];
        for (int i = 0; i < 3; ++i)
            if (std::min(from[i], to[i]) < r.min[i] || std::max(from[i], to[i]) > r.max[i]) return nullptr;
        if (r.gathered != broadphase.changes) Gather(r);
        return &r;
    }

    // Rays: Bullet's broadphase finds the candidates, then each primitive is hit exactly. Bullet's own
    // ray test against large boxes drifts by centimetres and can miss, and cars drive on long roads.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit) {
        SyncForQuery();
        Vec3 d = direction.Normalized();
        float length = std::min(maxDistance, 1e5f);
        if (d == Vec3::Zero() || !(length > 0)) return false;
        btVector3 from = ToBt(origin), to = ToBt(origin + d * length);
        TreeRay ray(from, to);
        struct Candidates : btBroadphaseRayCallback {
            std::vector<const btCollisionObject*>& found;
            explicit Candidates(std::vector<const btCollisionObject*>& f) : found(f) { found.clear(); }
            bool process(const btBroadphaseProxy* proxy) override {
                auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (o->hasContactResponse()) found.push_back(o);
                return true;
            }
        } candidates(rayFound);
        if (Region* region = RegionFor(from, to)) {
            // Whether an object responds to contacts may change without the trees changing: asked here.
            for (const Leaf& leaf : region->leaves)
                if (ray.Crosses(leaf.bounds) && leaf.object->hasContactResponse()) rayFound.push_back(leaf.object);
        } else {
            candidates.m_rayDirectionInverse = ray.inverse;
            for (int i = 0; i < 3; ++i) candidates.m_signs[i] = ray.signs[i];
            candidates.m_lambda_max = ray.lambdaMax;
            dynamics->getBroadphase()->rayTest(from, to, candidates);
        }

        float best = length;
        Vec3 bestNormal;
        Collider* bestCollider = nullptr;
        auto consider = [&](ColliderEntry* e) {
            Collider* c = e ? e->ref.Get() : nullptr;
            if (!c || (e->trigger && !e->isController)) return;
            float t;
            Vec3 n;
            // A part rides on its body, which the simulation moves: its volume as of the last sync
            // holds while its object's pose and its own settings are those it was taken at.
            const bool synced = e->exactValid && (e->role != Role::BodyPart ||
                                                  (e->poseVersion == c->Object().PoseVersion() && SameInputs(*c, *e)));
            bool met;
            if (synced) met = ExactRayHit(e->exact, e->exactInverse, origin, d, &t, &n);
            else {
                const ColliderShape now = c->WorldShape();
                met = ExactRayHit(now, now.rotation.Inverse(), origin, d, &t, &n);
            }
            if (met && t >= kInsideDistance && t <= best) {
                best = t;
                bestNormal = n;
                bestCollider = c;
            }
        };
        for (const btCollisionObject* o : candidates.found) {
            if (o->getUserIndex() == kColliderTag) consider(static_cast<ColliderEntry*>(o->getUserPointer()));
            else if (o->getUserIndex() == kBodyTag)
                for (ColliderEntry* part : static_cast<BodyEntry*>(o->getUserPointer())->parts) consider(part);
        }
        if (!bestCollider) return false;
        if (hit) {
            hit->point = origin + d * best;
            hit->normal = bestNormal;
            hit->distance = best;
            hit->collider = bestCollider;
        }
        return true;
    }

    bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, const SceneObject* ignored,
                    RaycastHit* hit) {
        SyncForQuery();
        Vec3 d = direction.Normalized();
        float length = std::min(maxDistance, 1e5f);
        if (d == Vec3::Zero() || !(length > 0) || !(radius > 0)) return false;
        Vec3 to = origin + d * length;
        struct Closest : btCollisionWorld::ClosestConvexResultCallback {
            Impl* impl;
            const SceneObject* ignored;
            Closest(Impl* i, const SceneObject* ig, const btVector3& f, const btVector3& t)
                : ClosestConvexResultCallback(f, t), impl(i), ignored(ig) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (!o->hasContactResponse()) return false;
                // Owners are live scene objects while the world is queried.
                for (auto* s = static_cast<const SceneObject*>(impl->OwnerOf(o)); s && ignored; s = s->Parent())
                    if (s == ignored) return false;
                return true;
            }
        } cb(this, ignored, ToBt(origin), ToBt(to));
        btSphereShape sphere(radius);
        dynamics->convexSweepTest(&sphere, Pose(origin, Quat()), Pose(to, Quat()), cb, 0);
        if (!cb.hasHit()) return false;
        if (hit) {
            float t = cb.m_closestHitFraction * length;
            hit->point = FromBt(cb.m_hitPointWorld);
            hit->normal = FromBt(cb.m_hitNormalWorld).Normalized();
            hit->distance = t;
            const btCollisionObject* o = cb.m_hitCollisionObject;
            hit->collider = o && o->getUserIndex() == kColliderTag ? static_cast<ColliderEntry*>(o->getUserPointer())->ref.Get()
                                                                   : nullptr;
        }
        return true;
    }

    struct SweepHit {
        bool hit = false;
        float fraction = 1;
        Vec3 normal;
    };

    // Sweeps the controller's capsule; its own object and triggers are not in the way.
    SweepHit Sweep(ColliderEntry& self, Vec3 from, Vec3 to, float skin) {
        SweepHit out;
        if (Near(from, to)) return out;
        // Start a little behind `from`: a sweep that begins in contact would miss that contact. And
        // go on a skin past `to`: a move that ends touching a surface is a hit, so the slide keeps
        // its skin away from it. Left touching, the next sweep along that surface would be decided by
        // rounding alone (and is, differently on different processors).
        Vec3 dir = (to - from).Normalized();
        float length = (to - from).Magnitude();
        float back = std::max(skin, 1e-3f);
        Vec3 start = from - dir * back;
        Vec3 past = to + dir * skin;
        struct Closest : btCollisionWorld::ClosestConvexResultCallback {
            Impl* impl;
            const void* owner;
            Closest(Impl* i, const void* o, const btVector3& f, const btVector3& t)
                : ClosestConvexResultCallback(f, t), impl(i), owner(o) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                return o->hasContactResponse() && impl->OwnerOf(o) != owner;
            }
        } cb(this, self.owner, ToBt(start), ToBt(past));
        dynamics->convexSweepTest(static_cast<btConvexShape*>(self.btShape.get()), Pose(start, Quat()), Pose(past, Quat()), cb, 0);
        if (!cb.hasHit()) return out;
        out.hit = true;
        // Past 1 when the surface is within the skin beyond `to`.
        out.fraction = std::max(0.0f, (cb.m_closestHitFraction * (length + back + skin) - back) / length);
        out.normal = FromBt(cb.m_hitNormalWorld).Normalized();
        if (Dot(out.normal, to - from) > 0) out.normal = -out.normal;   // always facing the capsule
        return out;
    }

    // Pushes the capsule out of anything it was left inside (a door closed on it, it was placed there).
    Vec3 Depenetrate(ColliderEntry& self, Vec3 at) {
        struct Deepest : btCollisionWorld::ContactResultCallback {
            Impl* impl;
            const btCollisionObject* me;
            const void* owner;
            float depth = 0;
            Vec3 push;
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                return o->hasContactResponse() && impl->OwnerOf(o) != owner;
            }
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                float d = -cp.getDistance();
                if (d <= depth) return 0;
                depth = d;
                Vec3 n = FromBt(cp.m_normalWorldOnB);   // from the second object towards the first
                push = (w0->getCollisionObject() == me ? n : -n) * d;
                return 0;
            }
        };
        for (int i = 0; i < 4; ++i) {
            self.object->setWorldTransform(Pose(at, Quat()));
            Deepest cb;
            cb.impl = this;
            cb.me = self.object.get();
            cb.owner = self.owner;
            dynamics->contactTest(self.object.get(), cb);
            if (cb.depth <= 1e-4f) break;
            at += cb.push;
        }
        return at;
    }

    struct Slide {
        Vec3 end;
        bool blocked = false;       // stopped by a surface too steep to walk on
        bool touchedBelow = false;  // touched something under the capsule
    };

    Slide SlideAlong(ColliderEntry& self, Vec3 from, Vec3 move, float cosLimit, float skin, bool horizontal) {
        Slide s{from};
        for (int i = 0; i < 4 && move.SqrMagnitude() > 1e-10f; ++i) {
            Vec3 to = s.end + move;
            SweepHit h = Sweep(self, s.end, to, skin);
            if (!h.hit) {
                s.end = to;
                break;
            }
            float length = move.Magnitude();
            s.end += move * (std::max(0.0f, h.fraction * length - skin) / length);
            Vec3 n = h.normal;
            bool walkable = n.y >= cosLimit;
            if (n.y > 0.05f) s.touchedBelow = true;
            if (!walkable) s.blocked = true;
            if (horizontal && !walkable) {
                n.y = 0;   // a wall: slide along it, never up it
                n = n.Normalized();
            } else if (!horizontal && walkable && move.y < 0) {
                break;     // landed
            }
            Vec3 rest = to - s.end;
            move = rest - n * Dot(rest, n);
            if (horizontal && !walkable) move.y = 0;
        }
        return s;
    }

    Vec3 MoveCharacter(CharacterController& cc, Vec3 delta) {
        SyncForQuery();
        ColliderEntry* e = Find(cc);
        if (!e || e->role != Role::Loose || !e->object) return {};
        SceneObject& o = cc.Object();
        float skin = std::max(cc.skinWidth, 0.001f);
        float cosLimit = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * mathf::Deg2Rad) - 1e-4f;
        Vec3 start = e->shape.center;
        Vec3 pos = Depenetrate(*e, start);
        bool grounded = false;

        // Across, at the current height; a wall in the way may be a step to climb.
        Vec3 across(delta.x, 0, delta.z);
        if (across.SqrMagnitude() > 1e-12f) {
            Slide flat = SlideAlong(*e, pos, across, cosLimit, skin, true);
            grounded |= flat.touchedBelow && !flat.blocked;
            Vec3 chosen = flat.end;
            if (flat.blocked && cc.stepOffset > 0) {
                SweepHit up = Sweep(*e, pos, pos + Vec3(0, cc.stepOffset, 0), skin);
                float rise = std::max(0.0f, up.fraction * cc.stepOffset - (up.hit ? skin : 0));
                Slide high = SlideAlong(*e, pos + Vec3(0, rise, 0), across, cosLimit, skin, true);
                SweepHit down = Sweep(*e, high.end, high.end - Vec3(0, rise + skin, 0), skin);
                auto progress = [&](Vec3 p) { return Vec3(p.x - pos.x, 0, p.z - pos.z).Magnitude(); };
                if (down.hit && down.normal.y >= cosLimit && progress(high.end) > progress(flat.end) + 1e-3f) {
                    chosen = high.end - Vec3(0, std::max(0.0f, down.fraction * (rise + skin) - skin), 0);
                    grounded = true;
                }
            }
            // Nearly head-on against an edge (a table's corner, the end of a wall beside a doorway)
            // the slide above keeps almost nothing: try the move turned a little either way and
            // take the one that gets furthest on, so that she rounds the edge instead of wedging.
            // Square against a flat wall neither gets on, and she stays.
            float wanted = across.Magnitude();
            Vec3 ahead = across / wanted;
            auto on = [&](Vec3 p) { return Dot(Vec3(p.x - pos.x, 0, p.z - pos.z), ahead); };
            Vec3 kept(chosen.x - pos.x, 0, chosen.z - pos.z);
            if (flat.blocked && kept.Magnitude() < 0.15f * wanted) {
                float best = on(chosen) + 0.05f * wanted;
                for (float degrees : {35.0f, -35.0f, 70.0f, -70.0f}) {
                    Vec3 turned = Quat::AngleAxis(degrees, Vec3::Up()) * across;
                    Slide side = SlideAlong(*e, pos, turned, cosLimit, skin, true);
                    if (on(side.end) > best) {
                        best = on(side.end);
                        chosen = side.end;
                    }
                }
            }
            pos = chosen;
        }
        // Up or down.
        if (std::fabs(delta.y) > 1e-7f) {
            Slide v = SlideAlong(*e, pos, Vec3(0, delta.y, 0), cosLimit, skin, false);
            if (delta.y < 0) grounded |= v.touchedBelow;
            pos = v.end;
        }

        Vec3 moved = pos - start;
        o.SetPosition(o.Position() + moved);
        e->shape.center = pos;
        e->object->setWorldTransform(Pose(pos, Quat()));
        dynamics->updateSingleAabb(e->object.get());
        cc.isGrounded = grounded;
        float dt = world.DeltaTime();
        cc.velocity = dt > 0 ? moved / dt : Vec3{};
        return moved;
    }
};

// ---------------------------------------------------------------- the system

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(World& world) {
    auto* p = world.GetSystem<PhysicsWorld>();
    if (!p) throw std::logic_error("this world has no physics");
    return *p;
}

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::BeforeObjectDestroyed(SceneObject& object) { impl_->ForgetObject(object); }
void PhysicsWorld::Add(Collider& collider) { impl_->Add(collider); }
void PhysicsWorld::Add(RigidBody& body) { impl_->Add(body); }
bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit) {
    return impl_->Raycast(origin, direction, maxDistance, hit);
}
void PhysicsWorld::BeginRegion(Vec3 min, Vec3 max) { impl_->BeginRegion(min, max); }
void PhysicsWorld::EndRegion() { impl_->EndRegion(); }

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, const SceneObject* ignored,
                              RaycastHit* hit) {
    return impl_->SphereCast(origin, radius, direction, maxDistance, ignored, hit);
}
Vec3 PhysicsWorld::MoveCharacter(CharacterController& controller, Vec3 delta) { return impl_->MoveCharacter(controller, delta); }
Vec3 PhysicsWorld::Gravity() const { return FromBt(impl_->dynamics->getGravity()); }
void PhysicsWorld::SetGravity(Vec3 g) { impl_->dynamics->setGravity(ToBt(g)); }

namespace {
[[maybe_unused]] const bool kPhysicsRegistered = [] {
    RegisterSystem([](World& w) { return std::make_unique<PhysicsWorld>(w); });
    return true;
}();
}  // namespace

}  // namespace bd
