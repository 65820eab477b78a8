#pragma once
// Weak handles into the scene: an index into one process-wide slot table plus a generation.
// A handle to a destroyed object or component tests empty; dereferencing it throws EmptyReference,
// which the runtime turns into one error line at the hook or routine boundary.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace bd {

class Entity;

// Raised by dereferencing an empty handle. Caught at every hook/routine boundary.
class EmptyReference : public std::runtime_error {
public:
    explicit EmptyReference(const std::string& what) : std::runtime_error(what) {}
};

// Base of everything a handle can point at (scene objects and components).
class Entity {
public:
    Entity();
    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    uint32_t SlotIndex() const { return slot_; }
    uint32_t SlotGeneration() const { return generation_; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

namespace detail {
// The process-wide slot table behind every handle (main thread only). Resolving reads it inline:
// handles are resolved on every hot path of a frame.
struct Slot {
    Entity* entity = nullptr;
    uint32_t generation = 1;
};
extern Slot* slotData;   // the table's storage; slot 0 stays empty
}  // namespace detail

// The untyped handle. Slot 0 is never used, so a default handle is empty.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Entity* e) : index_(e ? e->SlotIndex() : 0), generation_(e ? e->SlotGeneration() : 0) {}
    Entity* Resolve() const {   // nullptr when empty
        if (index_ == 0) return nullptr;
        const detail::Slot& s = detail::slotData[index_];
        return s.generation == generation_ ? s.entity : nullptr;
    }
    explicit operator bool() const { return Resolve() != nullptr; }
    bool operator==(const RefBase& o) const { return index_ == o.index_ && generation_ == o.generation_; }
    void Reset() { index_ = generation_ = 0; }
    bool IsNull() const { return index_ == 0; }   // never set, as opposed to set and destroyed

protected:
    [[noreturn]] static void ThrowEmpty(const std::type_info& type);
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* p) : RefBase(p) {}
    Ref(const T& p) : RefBase(&p) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) : RefBase(o.Get()) { if (!o.Get()) static_cast<RefBase&>(*this) = o; }

    // Checked conversion from an untyped handle; empty when the entity is not a T.
    static Ref FromBase(const RefBase& b) {
        Ref r;
        static_cast<RefBase&>(r) = b;
        if (r.Resolve() && !dynamic_cast<T*>(r.Resolve())) r.Reset();
        return r;
    }

    T* Get() const { return static_cast<T*>(Resolve()); }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    T& Checked() const {
        T* p = Get();
        if (!p) ThrowEmpty(typeid(T));
        return *p;
    }
};

}  // namespace bd
