/*
 * Bakes renderers that hold still into shared world-space vertex lists, one set per ground cell,
 * and puts the rest in a list to be drawn singly. Update drives it all: it drops dead renderers,
 * evicts pieces that changed, takes in new or settled ones through Merge, and finally calls
 * Rebuild on the cells touched on the way. known_ keeps the verdict on a renderer, while items_
 * holds the pose and colour a merged piece was baked with; the two must agree. The raw pointers in
 * items_ are followed only after the sweep of dead renderers.
 */
#include "platform/backend/StaticScenery.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/ViewMath.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Light.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/minimap/MinimapMarker.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"

namespace bd {

MeshKind DrawnKind(const Renderer& r) {
    if (auto* m = dynamic_cast<const MeshRenderer*>(&r)) return m->Kind();
    if (auto* s = dynamic_cast<const SkinnedMeshRenderer*>(&r)) return ParseMeshKind(s->mesh).value_or(MeshKind::Capsule);
    return MeshKind::Box;
}

namespace {

// Components that neither move their object nor switch it.
bool Passive(const Component& c) {
    // A whitelist: a component class not named here, such as a script, counts as able to move the
    // object and bars merging at first sight.
    return dynamic_cast<const Renderer*>(&c) || dynamic_cast<const BoxCollider*>(&c) || dynamic_cast<const SphereCollider*>(&c) ||
           dynamic_cast<const CapsuleCollider*>(&c) || dynamic_cast<const Light*>(&c) || dynamic_cast<const AudioSource*>(&c) ||
           dynamic_cast<const MinimapMarker*>(&c);
}

// Components that move their subtree as a matter of course: what lies under one never settles.
bool Mover(const Component& c) {
    // A class in neither this list nor Passive still lets its renderers settle; one listed here
    // rules that out.
    return dynamic_cast<const Animator*>(&c) || dynamic_cast<const RigidBody*>(&c) || dynamic_cast<const CharacterController*>(&c) ||
           dynamic_cast<const NavMeshAgent*>(&c) || dynamic_cast<const VehicleController*>(&c);
}

bool UnderMover(const Renderer& r) {
    for (const SceneObject* o = &r.Object(); o; o = o->Parent())
        for (const auto& c : o->Components())
            if (Mover(*c)) return true;
    return false;
}

bool Opaque(const Renderer& r) { return r.DrawColor().a >= 0.999f; }

std::pair<int, int> CellOf(const Renderer& r) {
    const SceneObject& o = r.Object();
    Vec3 h = MeshHalfExtent(DrawnKind(r)), s = o.LossyScale(), p = o.Position();
    // Scale may be negative for mirrored pieces, hence the absolute values. A half extent of 20 on
    // one axis sends the piece to the large cell; exactly 16 does not.
    if (std::max({std::fabs(h.x * s.x), std::fabs(h.y * s.y), std::fabs(h.z * s.z)}) > StaticScenery::kLargePiece)
        return StaticScenery::kLargeCell;
    // Floor, because a plain cast rounds towards zero: x = -3 gives cell -1 and x = 3 cell 0,
    // where a cast would put both in 0.
    return {static_cast<int>(std::floor(p.x / StaticScenery::kCellSize)), static_cast<int>(std::floor(p.z / StaticScenery::kCellSize))};
}

// A pending destroy already counts as hidden, so a merged piece leaves its cell without waiting
// for the object to go.
bool Shown(const Renderer& r) { return r.Enabled() && r.Object().ActiveInHierarchy() && !r.Object().IsDestroyRequested(); }

}  // namespace

bool IsSceneryRenderer(const Renderer& r) {
    for (const SceneObject* o = &r.Object(); o; o = o->Parent())
        for (const auto& c : o->Components())
            if (!Passive(*c)) return false;
    return true;
}

void StaticScenery::Update(World& world, std::vector<const Renderer*>& moving) {
    // The order must follow the MeshKind values, as Rebuild indexes both lists by kind.
    if (meshes_.empty())
        for (MeshKind k : {MeshKind::Box, MeshKind::Cylinder, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Plane}) {
            meshes_.push_back(BuildIndexedMesh(k));
            farMeshes_.push_back(BuildIndexedMesh(k, MeshDetail::Far));
        }
    std::vector<std::pair<int, int>> changed;

    // Destroyed renderers go; a destroyed one's address may come back as a new renderer this frame.
    for (auto it = known_.begin(); it != known_.end();) {
        if (it->second.ref.Resolve()) {
            ++it;
            continue;
        }
        if (it->second.merged) {
            auto& list = items_[it->second.cell];
            std::erase_if(list, [&](const Item& i) { return i.renderer == it->first; });
            changed.push_back(it->second.cell);
        }
        it = known_.erase(it);
    }
    // Scenery that moved, switched or changed colour leaves the merged cells for good.
    for (auto& [key, list] : items_)
        for (auto it = list.begin(); it != list.end();) {
            const Renderer& r = *it->renderer;
            Color c = r.DrawColor();
            bool same = Shown(r) && r.Object().PoseVersion() == it->pose && c.r == it->color.r && c.g == it->color.g &&
                        c.b == it->color.b && c.a == it->color.a;
            if (same) {
                ++it;
                continue;
            }
            Known& k = known_[it->renderer];
            // With both flags off no path leads back to Merge, so a piece that keeps changing
            // costs its cell one rebuild, not one per change.
            k.merged = k.settles = false;
            changed.push_back(key);
            it = list.erase(it);
        }
    // What is drawn this frame; renderers seen for the first time are sorted in, the others may
    // have settled.
    ++frame_;
    auto take = [&](const Renderer* r) {
        auto [it, fresh] = known_.try_emplace(r);
        Known& k = it->second;
        if (fresh) {
            k.ref = RefBase(r);
            // Translucent or disabled at first sight, even plain scenery takes the settling route
            // instead of merging at once.
            if (r->Enabled() && Opaque(*r) && IsSceneryRenderer(*r)) Merge(r, k, changed);
            else k.settles = !UnderMover(*r);
        }
        if (!k.merged && k.settles && r->Enabled() && Opaque(*r)) {
            uint64_t pose = r->Object().PoseVersion();
            Color c = r->DrawColor();
            // A gap in seen means the last Update did not count it, for instance because it was
            // disabled or translucent; that restarts the count just as a change does.
            if (k.seen + 1 != frame_ || pose != k.pose || !(c == k.color)) {
                k.still = 0;
                k.pose = pose;
                k.color = c;
            }
            k.seen = frame_;
            // First counted at frame 100 and unchanged since, it has still = 1 there and 30 at
            // frame 129, where it merges.
            if (++k.still >= kSettleFrames) Merge(r, k, changed);
        }
        // Tested after Merge, so a piece merged in this very frame is not drawn a second time as a
        // moving one.
        if (!k.merged && r->Enabled()) moving.push_back(r);
    };
    for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>()) take(r);
    for (SkinnedMeshRenderer* r : world.FindObjectsOfType<SkinnedMeshRenderer>()) take(r);

    // Several pieces may have touched one cell; without duplicates it is rebuilt once, with all
    // removals and additions in.
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    for (const auto& key : changed) Rebuild(cells_[key], items_[key]);
}

void StaticScenery::Merge(const Renderer* r, Known& k, std::vector<std::pair<int, int>>& changed) {
    k.merged = true;
    k.settles = false;   // once it leaves, it stays out
    k.cell = CellOf(*r);
    items_[k.cell].push_back({RefBase(r), r, r->Object().PoseVersion(), r->DrawColor()});
    changed.push_back(k.cell);
}

void StaticScenery::Rebuild(Cell& cell, const std::vector<Item>& items) {
    // Inverted bounds, so the first vertex sets both ends; a cell left without pieces keeps min >
    // max.
    cell.min = {1e30f, 1e30f, 1e30f};
    cell.max = {-1e30f, -1e30f, -1e30f};
    for (Mesh* mesh : {&cell.full, &cell.mid, &cell.far}) {
        mesh->vertices.clear();
        mesh->indices.clear();
        for (const Item& i : items) {
            const Renderer& r = *i.renderer;
            ObjectBasis b = BasisOf(r.Object());
            MeshKind kind = DrawnKind(r);
            Vec3 h = MeshHalfExtent(kind), s = r.Object().LossyScale();
            bool small = std::max({std::fabs(h.x * s.x), std::fabs(h.y * s.y), std::fabs(h.z * s.z)}) <= kSmallPiece;
            bool coarse = mesh == &cell.far || (mesh == &cell.mid && small);
            const IndexedMesh& shape = (coarse ? farMeshes_ : meshes_)[static_cast<size_t>(kind)];
            auto base = static_cast<uint32_t>(mesh->vertices.size());
            // Shape indices count from 0, so they are shifted past the vertices already there:
            // after 24 vertices, index 2 becomes 26. base must be read before this piece's
            // vertices are added.
            for (uint32_t k : shape.indices) mesh->indices.push_back(base + k);
            for (const MeshVertex& v : shape.vertices) {
                Vec3 p = b.Transform(v.position);
                mesh->vertices.push_back({p, b.TransformNormal(v.normal), i.color});
                cell.min = {std::min(cell.min.x, p.x), std::min(cell.min.y, p.y), std::min(cell.min.z, p.z)};
                cell.max = {std::max(cell.max.x, p.x), std::max(cell.max.y, p.y), std::max(cell.max.z, p.z)};
            }
        }
    }
    cell.changed = true;
}

bool StaticScenery::IsMerged(const Renderer& r) const {
    // Looked up by address, with the verdict of the last Update; a renderer not yet seen counts as
    // not merged.
    auto it = known_.find(&r);
    return it != known_.end() && it->second.merged;
}

size_t StaticScenery::MergedCount() const {
    size_t n = 0;
    for (const auto& [key, list] : items_) n += list.size();
    return n;
}

}  // namespace bd
