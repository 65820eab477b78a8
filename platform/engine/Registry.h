#pragma once
// What the content may name: component types with their fields and button-callable methods, and
// plain structs used as field types. One registration per class, in its source file:
//
//   REGISTER_SCRIPT(Manager, BD_FIELDS(PlayerAnim, Player_Box, BoxGrabCount), BD_METHODS(PauseGame, LevelComplete));
//   REGISTER_STRUCT(AdSequence, BD_FIELDS(networks, skipFirst));   // header: BD_DECLARE_STRUCT(AdSequence);
//
// The scene loader, the driver, `busyday validate` and copying of objects all work from these tables.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/Macros.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Value.h"

namespace bd {

class Component;
class SceneObject;
class Collider;
struct Collision;
struct StructInfo;
struct TypeInfo;

// A button or scene wiring: "path/Component.Method(arg)" or "path.SetActive(true)", resolved at load.
struct Call {
    std::string text;        // as written in the scene, for messages and copies
    RefBase target;          // the component (or, for SetActive, the scene object)
    std::string method;
    Value argument;          // null when the call has none
    bool setActive = false;  // object-level SetActive(argument)
};

enum class FieldKind { Bool, Int, Float, Double, String, Vec2, Vec3, Color, ObjectRef, ComponentRef, Struct, List, BoolMap, FloatMap, Call };

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    std::function<void*(void* owner)> address;          // where the field lives inside its owner
    // ComponentRef: does this entity fit the handle's type, and that type's name for messages.
    std::function<bool(const Entity*)> accepts;
    std::string refTypeName;
    const StructInfo* (*structInfo)() = nullptr;         // Struct
    std::shared_ptr<FieldInfo> element;                 // List: how one element looks
    std::function<size_t(void* list)> listSize;
    std::function<void(void* list, size_t n)> listResize;
    std::function<void*(void* list, size_t i)> listAt;
};

struct StructInfo {
    std::string name;
    std::vector<FieldInfo> fields;
};

struct MethodInfo {
    std::string name;
    int arity = 0;
    bool returnsValue = false;
    bool readOnly = false;   // a const getter: the driver reads one without arguments as a field
    std::function<Value(Component&, const std::vector<Value>&)> invoke;   // throws on bad arguments
};

// Which hooks a class overrides; the runtime only calls those.
enum Hook : uint32_t {
    kHookCreate = 1u << 0, kHookEnable = 1u << 1, kHookFirstFrame = 1u << 2, kHookFrame = 1u << 3,
    kHookAfterFrame = 1u << 4, kHookPhysicsStep = 1u << 5, kHookDisable = 1u << 6, kHookDestroy = 1u << 7,
    kHookGui = 1u << 8,
};

struct TypeInfo {
    std::string name;
    uint32_t hooks = 0;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::function<Component*(SceneObject&)> add;   // adds a fresh instance to an object
    std::function<std::unique_ptr<Component>()> make;   // a detached instance, for checks only
    const std::type_info* cppType = nullptr;
    bool registered = false;

    const FieldInfo* FindField(const std::string& n) const;
    const MethodInfo* FindMethod(const std::string& n) const;
};

// All registered component types by name (scene files name them).
const TypeInfo* FindType(const std::string& name);
std::vector<const TypeInfo*> AllTypes();
void RegisterTypeInfo(TypeInfo& info);

// ---- field descriptions from member pointers ----

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using Element = T; };

std::string DemangledName(const std::type_info& t);

template <class T>
concept DescribedStruct = requires { DescribeStruct(static_cast<const T*>(nullptr)); };

template <class T>
void DescribeKind(FieldInfo& f) {
    if constexpr (std::is_same_v<T, bool>) f.kind = FieldKind::Bool;
    else if constexpr (std::is_same_v<T, int> || (std::is_enum_v<T> && sizeof(T) == sizeof(int))) f.kind = FieldKind::Int;
    else if constexpr (std::is_same_v<T, float>) f.kind = FieldKind::Float;
    else if constexpr (std::is_same_v<T, double>) f.kind = FieldKind::Double;
    else if constexpr (std::is_same_v<T, std::string>) f.kind = FieldKind::String;
    else if constexpr (std::is_same_v<T, Vec2>) f.kind = FieldKind::Vec2;
    else if constexpr (std::is_same_v<T, Vec3>) f.kind = FieldKind::Vec3;
    else if constexpr (std::is_same_v<T, Color>) f.kind = FieldKind::Color;
    else if constexpr (std::is_same_v<T, Call>) f.kind = FieldKind::Call;
    else if constexpr (std::is_same_v<T, std::map<std::string, bool>>) f.kind = FieldKind::BoolMap;
    else if constexpr (std::is_same_v<T, std::map<std::string, float>>) f.kind = FieldKind::FloatMap;
    else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        if constexpr (std::is_same_v<Target, SceneObject>) {
            f.kind = FieldKind::ObjectRef;
        } else {
            f.kind = FieldKind::ComponentRef;
            f.accepts = [](const Entity* e) { return dynamic_cast<const Target*>(e) != nullptr; };
            f.refTypeName = DemangledName(typeid(Target));
        }
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        f.kind = FieldKind::List;
        f.element = std::make_shared<FieldInfo>();
        f.element->name = f.name;
        DescribeKind<E>(*f.element);
        f.listSize = [](void* l) { return static_cast<T*>(l)->size(); };
        f.listResize = [](void* l, size_t n) { static_cast<T*>(l)->resize(n); };
        f.listAt = [](void* l, size_t i) -> void* { return &(*static_cast<T*>(l))[i]; };
    } else if constexpr (DescribedStruct<T>) {
        f.kind = FieldKind::Struct;
        f.structInfo = [] { return &DescribeStruct(static_cast<const T*>(nullptr)); };
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot appear in scene files");
    }
}

template <class Owner, class T>
FieldInfo MakeField(const char* name, T Owner::*member) {
    FieldInfo f;
    f.name = name;
    if constexpr (std::is_base_of_v<Component, Owner>) {
        // Component fields are reached from a Component*, so the cast adjusts for any other bases.
        f.address = [member](void* owner) -> void* {
            return &(static_cast<Owner*>(static_cast<Component*>(owner))->*member);
        };
    } else {
        f.address = [member](void* owner) -> void* { return &(static_cast<Owner*>(owner)->*member); };
    }
    DescribeKind<T>(f);
    return f;
}

// ---- method descriptions from member function pointers ----

template <class A>
A ArgumentAs(const Value& v) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) return v.AsBool();
    else if constexpr (std::is_same_v<D, std::string>) return v.AsString();
    else if constexpr (std::is_enum_v<D>) return static_cast<D>(static_cast<int>(v.AsNumber()));
    else return static_cast<D>(v.AsNumber());
}

void CheckArity(const std::string& method, size_t expected, size_t given);

template <class Owner, class R, class... Args, size_t... Is>
Value InvokeWith(Owner& self, R (Owner::*fn)(Args...), const std::vector<Value>& args, std::index_sequence<Is...>) {
    if constexpr (std::is_void_v<R>) {
        (self.*fn)(ArgumentAs<Args>(args[Is])...);
        return Value{};
    } else {
        return Value((self.*fn)(ArgumentAs<Args>(args[Is])...));
    }
}

template <class Owner, class R, class... Args>
MethodInfo MakeMethod(const char* name, R (Owner::*fn)(Args...)) {
    MethodInfo m;
    m.name = name;
    m.arity = sizeof...(Args);
    m.returnsValue = !std::is_void_v<R>;
    std::string n = name;
    m.invoke = [fn, n](Component& c, const std::vector<Value>& args) -> Value {
        CheckArity(n, sizeof...(Args), args.size());
        return InvokeWith(dynamic_cast<Owner&>(c), fn, args, std::index_sequence_for<Args...>{});
    };
    return m;
}

template <class Owner, class R, class... Args>
MethodInfo MakeMethod(const char* name, R (Owner::*fn)(Args...) const) {
    // Getters are callable from the driver too.
    MethodInfo m;
    m.name = name;
    m.arity = sizeof...(Args);
    m.returnsValue = !std::is_void_v<R>;
    m.readOnly = true;
    std::string n = name;
    m.invoke = [fn, n](Component& c, const std::vector<Value>& args) -> Value {
        CheckArity(n, sizeof...(Args), args.size());
        const Owner& self = dynamic_cast<const Owner&>(c);
        return [&]<size_t... Is>(std::index_sequence<Is...>) -> Value {
            if constexpr (std::is_void_v<R>) {
                (self.*fn)(ArgumentAs<Args>(args[Is])...);
                return Value{};
            } else {
                return Value((self.*fn)(ArgumentAs<Args>(args[Is])...));
            }
        }(std::index_sequence_for<Args...>{});
    };
    return m;
}

// ---- per-class info, with the hook mask worked out from what the class overrides ----

template <class T> struct HookProbe;   // defined in Component.h, which knows the base signatures

template <class T>
TypeInfo& TypeInfoFor() {
    static TypeInfo info = [] {
        TypeInfo t;
        t.name = DemangledName(typeid(T));
        t.hooks = HookProbe<T>::Mask();
        t.cppType = &typeid(T);
        return t;
    }();
    return info;
}

template <class T>
void RegisterComponentType(const char* name, std::vector<FieldInfo> fields, std::vector<MethodInfo> methods);

}  // namespace bd

#define BD_FIELD_ONE(f) ::bd::MakeField(#f, &Self::f),
#define BD_METHOD_ONE(m) ::bd::MakeMethod(#m, &Self::m),
#define BD_FIELDS(...) BD_FOR_EACH(BD_FIELD_ONE, __VA_ARGS__)
#define BD_METHODS(...) BD_FOR_EACH(BD_METHOD_ONE, __VA_ARGS__)

// In a source file, at namespace scope (outside any namespace, or inside bd for engine components).
#define REGISTER_COMPONENT(T, FIELDS, METHODS)                                                     \
    namespace {                                                                                    \
    [[maybe_unused]] const bool BD_CAT(bd_registered_, T) = [] {                                  \
        using Self = T;                                                                            \
        ::bd::RegisterComponentType<Self>(#T, {FIELDS}, {METHODS});                                \
        return true;                                                                               \
    }();                                                                                           \
    }
#define REGISTER_SCRIPT REGISTER_COMPONENT

// A plain struct used as a field type (a row of a table). Declare in the header, register in the source.
#define BD_DECLARE_STRUCT(T) const ::bd::StructInfo& DescribeStruct(const T*)
#define REGISTER_STRUCT(T, FIELDS)                                                                 \
    const ::bd::StructInfo& DescribeStruct(const T*) {                                             \
        using Self = T;                                                                            \
        static const ::bd::StructInfo info{#T, {FIELDS}};                                          \
        return info;                                                                               \
    }
