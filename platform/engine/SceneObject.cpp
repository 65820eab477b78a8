/*
 * Keeps a tree of objects whose world poses are worked out lazily from local ones. A change of
 * local position, rotation or scale goes through Touch, which raises the object's version; a read
 * sums the versions up to the root and recomputes the cached pose when that sum has moved.
 * World-space setters therefore convert into the parent's space and store only local values.
 * Changes of activity and parent are handed to the world's Propagate, unless the object is still
 * being built.
 */
#include "platform/engine/SceneObject.h"

#include <algorithm>

#include "platform/engine/World.h"

namespace bd {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

// One counter serves all types: CastSlot<T> calls this once per T and keeps the number as T's
// index into each TypeInfo's isA table.
size_t SceneObject::NextCastSlot() {
    static size_t next = 0;
    return next++;
}

std::string SceneObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (building_) return;   // the build scope activates it when it closes
    // A root has no parent to hold it back, so it counts as under an active one.
    world_->Propagate(*this, parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject& SceneObject::GetChild(size_t index) const {
    if (index >= children_.size())
        throw std::out_of_range("child " + std::to_string(index) + " of " + Path() + " (it has " +
                                std::to_string(children_.size()) + ")");
    return *children_[index];
}

// Takes the first live match at each level and never backtracks: with two children "A" of which
// only the second holds "B", "A/B" finds nothing.
SceneObject* SceneObject::FindChild(const std::string& path) const {
    const SceneObject* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const SceneObject* next = nullptr;
        for (SceneObject* c : at->children_)
            if (c->name_ == part && !c->destroyRequested_) {
                next = c;
                break;
            }
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<SceneObject*>(at == this ? nullptr : at);
}

SceneObject& SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

// Leaves the child's own parent_ untouched; SetParent replaces it afterwards.
void SceneObject::RemoveChild(SceneObject* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    // A cycle would keep Root and PoseVersion climbing forever, so this is checked before anything
    // changes.
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) throw std::invalid_argument("cannot parent " + Path() + " under its own child");
    // Read before unlinking, since afterwards these would be worked out from the new parent.
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    if (parent_) parent_->RemoveChild(this);
    else world_->roots_.erase(std::remove(world_->roots_.begin(), world_->roots_.end(), this), world_->roots_.end());
    // Adding what the old ancestors contributed keeps this object's and its children's sums growing.
    transformVersion_ += 1 + (parent_ ? parent_->PoseVersion() : 0);
    NoteChange();
    parent_ = parent;
    if (poseWatched_) WatchPose();   // the new ancestors move it too
    if (parent_) parent_->children_.push_back(this);
    else world_->roots_.push_back(this);
    if (keepWorldPose) {
        SetPosition(pos);
        SetRotation(rot);
        // World scale 6 under a parent of scale 2 becomes local 3; an axis where the parent's
        // scale is 0 takes the world value undivided.
        Vec3 ps = parent_ ? parent_->LossyScale() : Vec3::One();
        localScale_ = Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                           ps.z != 0 ? scale.z / ps.z : scale.z);
        Touch();
    }
    if (!building_) world_->Propagate(*this, parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::WatchPose() {
    // An ancestor that is watched already has its own ancestors watched.
    poseWatched_ = true;
    // Starts at the parent rather than at this object, so a second call after reparenting still
    // marks the new ancestors.
    for (SceneObject* o = parent_; o && !o->poseWatched_; o = o->parent_) o->poseWatched_ = true;
}

void SceneObject::QueueMove() {
    moveQueued_ = true;
    world_->movedObjects_.emplace_back(this);
}

void SceneObject::UpdateWorldPose(uint64_t version) const {
    // The same arithmetic, in the same order, as working each part out from the parent's.
    if (parent_) {
        // Refreshes stale ancestors first, by recursion. A parent at x 10 with scale 2 and no
        // rotation puts local x 1 at world x 12.
        const CachedPose& p = parent_->WorldPose();
        pose_.position = p.position + p.rotation * Scale(p.scale, localPosition_);
        pose_.rotation = p.rotation * localRotation_;
        pose_.scale = Scale(p.scale, localScale_);
    } else {
        pose_.position = localPosition_;
        pose_.rotation = localRotation_;
        pose_.scale = localScale_;
    }
    pose_.version = version;
}

void SceneObject::SetRotation(Quat q) {
    localRotation_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q.Normalized();
    Touch();
}


Vec3 SceneObject::TransformPoint(Vec3 local) const {
    return Position() + Rotation() * Scale(LossyScale(), local);
}

// Undoes TransformPoint in reverse order: position, rotation, then scale. An axis of scale 0 is
// left undivided.
Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    Vec3 d = Rotation().Inverse() * (world - Position());
    Vec3 s = LossyScale();
    return Vec3(s.x != 0 ? d.x / s.x : d.x, s.y != 0 ? d.y / s.y : d.y, s.z != 0 ? d.z / s.z : d.z);
}


void SceneObject::SetPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

// A local delta is rotated but not scaled, so its length is in world units.
void SceneObject::Translate(Vec3 delta, bool worldSpace) {
    SetPosition(Position() + (worldSpace ? delta : Rotation() * delta));
}

void SceneObject::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
    const Quat r = Quat::Euler(eulerDegrees);
    if (worldSpace) {
        // SetRotation(r * Rotation()) worked out in place: every spinner does this every frame, and
        // handing the quaternion on through a call cost more than the arithmetic.
        const Quat world = r * WorldPose().rotation;
        localRotation_ = parent_ ? (parent_->WorldPose().rotation.Inverse() * world).Normalized() : world.Normalized();
    } else {
        // Multiplying on the right turns about the object's own axes, so the parent isn't needed.
        localRotation_ = (localRotation_ * r).Normalized();
    }
    Touch();
}

void SceneObject::LookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - Position();
    // A target at the object's own position gives no direction, so the rotation stays.
    if (d.SqrMagnitude() > 0) SetRotation(Quat::LookRotation(d, up));
}

Component* SceneObject::GetComponentByName(const std::string& typeName) const {
    for (auto& c : components_)
        if (c->Type().name == typeName) return c.get();
    return nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> c, const TypeInfo& type) {
    c->object_ = this;
    c->type_ = &type;
    // Taken before the move, which leaves c empty.
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_->ComponentAttached(ref);
}

}  // namespace bd
