/*
 * Copies one declared field between two objects by switching on its kind, as the addresses come
 * untyped. Plain values are assigned, handles pass through the caller's `remap`, and structs and
 * lists recurse until they reach one of those cases.
 */
#include "platform/engine/FieldAccess.h"

#include <map>
#include <string>

namespace bd {

namespace {
// T has to be the type really stored at both addresses; the casts check nothing.
template <class T>
void Assign(void* from, void* to) {
    *static_cast<T*>(to) = *static_cast<T*>(from);
}
}  // namespace

void CopyField(const FieldInfo& f, void* from, void* to, const std::function<RefBase(const RefBase&)>& remap) {
    switch (f.kind) {
        case FieldKind::Bool: Assign<bool>(from, to); break;
        case FieldKind::Int: Assign<int>(from, to); break;
        case FieldKind::Float: Assign<float>(from, to); break;
        case FieldKind::Double: Assign<double>(from, to); break;
        case FieldKind::String: Assign<std::string>(from, to); break;
        case FieldKind::Vec2: Assign<Vec2>(from, to); break;
        case FieldKind::Vec3: Assign<Vec3>(from, to); break;
        case FieldKind::Color: Assign<Color>(from, to); break;
        case FieldKind::BoolMap: Assign<std::map<std::string, bool>>(from, to); break;
        case FieldKind::FloatMap: Assign<std::map<std::string, float>>(from, to); break;
        case FieldKind::Call: {
            auto& a = *static_cast<Call*>(from);
            auto& b = *static_cast<Call*>(to);
            // Copies the whole call first, target included; remapping before this would be
            // overwritten by the old target.
            b = a;
            b.target = remap(a.target);
            break;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            *static_cast<RefBase*>(to) = remap(*static_cast<RefBase*>(from));
            break;
        case FieldKind::Struct:
            for (const FieldInfo& sub : f.structInfo()->fields) CopyField(sub, sub.address(from), sub.address(to), remap);
            break;
        case FieldKind::List: {
            size_t n = f.listSize(from);
            // The destination takes the source's length first, so that each index below exists on
            // both sides.
            f.listResize(to, n);
            for (size_t i = 0; i < n; ++i) CopyField(*f.element, f.listAt(from, i), f.listAt(to, i), remap);
            break;
        }
    }
}

}  // namespace bd
