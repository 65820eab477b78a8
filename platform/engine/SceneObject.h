#pragma once
// A scene object: name, tag, active flag, parent and ordered children, a transform and components.
// Objects are owned by their world; scripts hold them through Ref<SceneObject>.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace bd {

class World;

class SceneObject final : public Entity {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    World& GetWorld() const { return *world_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    std::string Path() const;   // "Root/Child/Grandchild"

    // Activation runs the create/enable or disable hooks of the whole subtree that changes state.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsDestroyRequested() const { return destroyRequested_; }

    // Hierarchy. Children keep their order; GetChild throws std::out_of_range past the end.
    SceneObject* Parent() const { return parent_; }
    void SetParent(SceneObject* parent, bool keepWorldPose = true);
    size_t ChildCount() const { return children_.size(); }
    SceneObject& GetChild(size_t index) const;
    const std::vector<SceneObject*>& Children() const { return children_; }
    SceneObject* FindChild(const std::string& path) const;   // "A/B" below this object; nullptr if none
    SceneObject& Root();

    // Transform (world conventions: Y up, Z forward, X right; Euler degrees Z, X, Y; read back 0..360).
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p, Touch(); }
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q) { localRotation_ = q.Normalized(), Touch(); }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s, Touch(); }
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 e) { localRotation_ = Quat::Euler(e), Touch(); }
    Vec3 Position() const { return WorldPose().position; }
    void SetPosition(Vec3 p);
    Quat Rotation() const { return WorldPose().rotation; }
    void SetRotation(Quat q);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    Vec3 LossyScale() const { return WorldPose().scale; }
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }
    // Grows whenever this object's world pose may have changed (its own or an ancestor's transform,
    // or its parent). Services that mirror poses (physics) compare it instead of recomputing poses.
    // Grows with every change to any object's parent, activity or components, in any world: a query
    // that finds it unchanged since its last look may trust what it saw, apart from the moves of
    // watched objects (see WatchPose).
    static uint64_t ChangeEpoch() { return changeEpoch_; }
    static void NoteChange() { ++changeEpoch_; }
    uint64_t PoseVersion() const {
        uint64_t v = transformVersion_;
        for (const SceneObject* p = parent_; p; p = p->parent_) v += p->transformVersion_;
        return v;
    }
    // Services that mirror poses (physics) watch the objects they mirror: a move of a watched object
    // (or of an ancestor, which is watched with it) is queued on the world once until taken, so that
    // they bring up to date what moved instead of everything. Watching is never undone.
    void WatchPose();
    bool PoseWatched() const { return poseWatched_; }
    void Translate(Vec3 delta, bool worldSpace = false);
    // By reference: a Vec3 by value goes in two registers that the callee stores and reloads whole,
    // a stall that cost a spinner more than its turn.
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void LookAt(Vec3 target, Vec3 up = Vec3::Up());

    // Components, in the order they were added.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (Is<T>(*c)) return static_cast<T*>(c.get());
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (Is<T>(*c)) out.push_back(static_cast<T*>(c.get()));
        return out;
    }
    // Whether a component is a T: its own type, or a cast asked once per pair of types (a
    // component's type is that of the class it was made as).
    template <class T> static bool Is(const Component& c) {
        if constexpr (std::is_same_v<T, Component>) {
            return true;
        } else {
            const TypeInfo& type = c.Type();
            if (&type == &TypeInfoFor<T>()) return true;
            if constexpr (std::is_final_v<T>) {
                return false;
            } else {
                const size_t slot = CastSlot<T>();
                if (slot >= type.isA.size()) type.isA.resize(slot + 1, 0);
                if (type.isA[slot] == 0) type.isA[slot] = dynamic_cast<const T*>(&c) ? 1 : 2;
                return type.isA[slot] == 1;
            }
        }
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_)
            if (T* t = GetComponent<T>()) return t;
        for (SceneObject* c : children_)
            if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    Component* GetComponentByName(const std::string& typeName) const;
    template <class T> T& AddComponent() {
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        Attach(std::move(owned), TypeInfoFor<T>());
        return ref;
    }
    Component& AddComponent(const TypeInfo& type) { return *type.add(*this); }

private:
    friend class World;
    friend class Component;
    static size_t NextCastSlot();
    template <class T> static size_t CastSlot() {
        static const size_t slot = NextCastSlot();
        return slot;
    }
    void Attach(std::unique_ptr<Component> c, const TypeInfo& type);
    void RemoveChild(SceneObject* child);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;   // the state the hooks last saw
    bool everActive_ = false;
    bool destroyRequested_ = false;
    bool destroyQueued_ = false;       // an immediate destroy waits for the end of this frame
    bool kept_ = false;                // survives scene loads
    bool building_ = false;            // made inside an open build scope: no hooks yet
    bool inDestroyBatch_ = false;      // being destroyed by the world's current batch; freed at its end
    uint64_t buildMark_ = 0;           // the number of the build scope that made it (see BuildScope)
    int sceneIndex_ = -1;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    uint64_t transformVersion_ = 0;   // see PoseVersion
    // The world pose as of pose version `version`: worked out again only after a change above.
    struct CachedPose {
        uint64_t version = ~uint64_t{0};
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    mutable CachedPose pose_;
    const CachedPose& WorldPose() const {
        const uint64_t v = PoseVersion();
        if (v != pose_.version) UpdateWorldPose(v);
        return pose_;
    }
    void UpdateWorldPose(uint64_t version) const;
    bool poseWatched_ = false;        // see WatchPose
    bool moveQueued_ = false;         // on the world's list of moved objects, not yet taken
    static inline uint64_t changeEpoch_ = 0;
    void QueueMove();
    void Touch() {
        ++transformVersion_;
        if (poseWatched_ && !moveQueued_) QueueMove();
    }
};

inline bool Component::IsActiveAndEnabled() const { return enabled_ && object_->ActiveInHierarchy(); }

template <class T>
void RegisterComponentType(const char* name, std::vector<FieldInfo> fields, std::vector<MethodInfo> methods) {
    TypeInfo& info = TypeInfoFor<T>();
    info.name = name;
    info.fields = std::move(fields);
    info.methods = std::move(methods);
    info.add = [](SceneObject& o) -> Component* { return &o.AddComponent<T>(); };
    info.make = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    RegisterTypeInfo(info);
}

}  // namespace bd
