// The world's scene-level services: loading scenes, finding objects, copying objects.
#include <algorithm>
#include <map>

#include "platform/engine/FieldAccess.h"
#include "platform/engine/World.h"

namespace bd {

// Only records the request in pendingLoad_, so the current scene is still in place when this
// returns; LoadSceneNow is the immediate form. A later request replaces an earlier one, and a
// throw leaves the earlier one standing.
void World::LoadScene(int buildIndex) {
    if (!source_ || buildIndex < 0 || buildIndex >= source_->SceneCount())
        throw std::out_of_range("scene index " + std::to_string(buildIndex) + " is not in the build");
    pendingLoad_ = buildIndex;
}

void World::LoadScene(const std::string& name) {
    // Having no source gives -1 too, so it ends in the same exception as an unknown name.
    int index = source_ ? source_->SceneIndex(name) : -1;
    if (index < 0) throw std::out_of_range("scene \"" + name + "\" is not in the build");
    pendingLoad_ = index;
}

void World::LoadSceneNow(int buildIndex) {
    if (!source_ || buildIndex < 0 || buildIndex >= source_->SceneCount())
        throw std::out_of_range("scene index " + std::to_string(buildIndex) + " is not in the build");
    DoSceneLoad(buildIndex);
}

std::string World::SceneName() const {
    return source_ && sceneIndex_ >= 0 ? source_->SceneName(sceneIndex_) : std::string();
}

SceneObject* World::FindWithTag(const std::string& tag) const {
    // Objects marked for destruction can still be in objects_, hence the extra test. With several
    // matches, the earliest in objects_ wins.
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyRequested_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> World::FindAllWithTag(const std::string& tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyRequested_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

SceneObject* World::Find(const std::string& nameOrPath) const {
    // A slash anywhere makes this a path lookup, so an object whose own name contains one is not
    // found by that name.
    if (nameOrPath.find('/') != std::string::npos) {
        SceneObject* o = FindPath(nameOrPath, false);
        return o && o->activeInHierarchy_ ? o : nullptr;
    }
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyRequested_ && o->name_ == nameOrPath) return o.get();
    return nullptr;
}

SceneObject* World::FindPath(const std::string& path, bool includeInactive) const {
    std::string p = path;
    if (!p.empty() && p[0] == '/') p = p.substr(1);
    // "/Town/Car" loses its leading slash, then splits into the root name "Town" and the rest
    // "Car". Without a slash, substr(0, npos) takes the whole string.
    size_t slash = p.find('/');
    std::string first = p.substr(0, slash);
    for (SceneObject* r : roots_) {
        if (r->name_ != first || r->destroyRequested_) continue;
        // Roots may share a name: when this one has no matching descendant, the loop goes on to
        // the next.
        SceneObject* found = slash == std::string::npos ? r : r->FindChild(p.substr(slash + 1));
        if (found && (includeInactive || found->activeInHierarchy_)) return found;
    }
    return nullptr;
}

void World::CopyInto(const SceneObject& from, SceneObject& to, std::vector<std::pair<const Entity*, Entity*>>& map) {
    map.emplace_back(&from, &to);
    to.tag_ = from.tag_;
    to.activeSelf_ = from.activeSelf_;
    to.localPosition_ = from.localPosition_;
    // A copy without a parent gets its rotation from Instantiate, which sets the world rotation
    // afterwards.
    if (to.parent_) to.localRotation_ = from.localRotation_;
    to.localScale_ = from.localScale_;
    to.Touch();
    for (auto& c : from.components_) {
        Component& made = c->type_->add ? *c->type_->add(to) : throw std::runtime_error("cannot copy " + c->type_->name);
        made.enabled_ = c->enabled_;
        map.emplace_back(c.get(), &made);
    }
    for (SceneObject* k : from.children_) {
        if (k->destroyRequested_) continue;
        // Children keep their plain names; only the top object gets "(Clone)".
        SceneObject& child = CreateObject(k->name_, &to);
        CopyInto(*k, child, map);
    }
}

SceneObject& World::Instantiate(const SceneObject& original, SceneObject* parent) {
    std::vector<std::pair<const Entity*, Entity*>> map;
    SceneObject* made = nullptr;
    {
        BuildScope scope(*this);
        made = &CreateObject(original.name_ + "(Clone)", parent);
        CopyInto(original, *made, map);
        if (!parent) {
            // The local values copied so far are relative to the original's parent, which this
            // copy lacks, so the world pose is set instead. A copy given a parent keeps the local
            // values.
            made->SetPosition(original.Position());
            made->SetRotation(original.Rotation());
        }
        // Fields wait until the whole tree is copied, because a reference may point to an object
        // or component that comes later in it.
        std::map<const Entity*, Entity*> lookup(map.begin(), map.end());
        // References into the original tree point into the copy; the rest stay as they were.
        auto remap = [&](const RefBase& r) {
            auto it = lookup.find(r.Resolve());
            return it == lookup.end() ? r : RefBase(it->second);
        };
        for (auto& [src, dst] : map) {
            auto* sc = dynamic_cast<const Component*>(src);
            if (!sc) continue;
            // CopyInto made this component through the source's own type, so the cast holds and
            // the same field list fits both.
            auto* dc = static_cast<Component*>(dst);
            for (const FieldInfo& f : sc->type_->fields)
                CopyField(f, f.address(const_cast<Component*>(sc)), f.address(dc), remap);
        }
    }
    return *made;
}

}  // namespace bd
