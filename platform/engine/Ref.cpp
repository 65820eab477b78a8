/*
 * Gives each entity a slot in one shared table for its lifetime and recycles it afterwards, with a
 * generation count telling a slot's old occupants from its new one.
 */
#include "platform/engine/Ref.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace bd {

detail::Slot* detail::slotData = nullptr;

namespace {

using detail::Slot;

// Main-thread only, like everything the scripts touch.
struct SlotTable {
    std::vector<Slot> slots{Slot{}};   // slot 0 stays empty
    std::vector<uint32_t> free;
};

SlotTable& Table() {
    static SlotTable t;
    return t;
}

}  // namespace

Entity::Entity() {
    SlotTable& t = Table();
    if (!t.free.empty()) {
        slot_ = t.free.back();
        t.free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
        // push_back may move the storage, and handles read it through this pointer, so it must be
        // refreshed before the next one resolves.
        detail::slotData = t.slots.data();
    }
    t.slots[slot_].entity = this;
    generation_ = t.slots[slot_].generation;
}

Entity::~Entity() {
    SlotTable& t = Table();
    Slot& s = t.slots[slot_];
    s.entity = nullptr;
    ++s.generation;   // every handle to this slot now tests empty
    t.free.push_back(slot_);
}


void RefBase::ThrowEmpty(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so the owner releases it with std::free.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string n = status == 0 && name ? name.get() : type.name();
    if (n.rfind("bd::", 0) == 0) n = n.substr(4);
    throw EmptyReference("empty reference to " + n);
}

}  // namespace bd
