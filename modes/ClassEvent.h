#pragma once
// A class-wide event: any component may subscribe a handler, typically when it is enabled, and
// unsubscribes when it is disabled. Each subscription remembers its owner by handle, so a handler
// whose owner has been destroyed is never called even if it forgot to unsubscribe. Raising walks a
// copy of the list: handlers may subscribe or unsubscribe (themselves or others) while it runs, and
// a handler removed during a raise is not called after its removal. Main thread only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

template <class... Args>
class ClassEvent {
public:
    using Handler = std::function<void(Args...)>;

    // Returns the subscription's id, for Unsubscribe.
    uint64_t Subscribe(const Component& owner, Handler handler) {
        Prune();
        uint64_t id = nextId_++;
        entries_.push_back(Entry{id, Ref<Component>(owner), std::move(handler)});
        return id;
    }
    void Unsubscribe(uint64_t id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }

    // Live subscriptions: owners destroyed without unsubscribing do not count.
    bool HasSubscribers() const {
        return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return bool(e.owner); });
    }

    void Raise(Args... args) {
        Prune();
        std::vector<uint64_t> ids;
        ids.reserve(entries_.size());
        for (const Entry& e : entries_) ids.push_back(e.id);
        for (uint64_t id : ids) {
            auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
            if (it == entries_.end() || !it->owner) continue;
            Handler h = it->handler;   // a copy: the handler may unsubscribe itself
            h(args...);
        }
    }

private:
    struct Entry {
        uint64_t id;
        Ref<Component> owner;
        Handler handler;
    };
    void Prune() {
        std::erase_if(entries_, [](const Entry& e) { return !e.owner; });
    }
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
};

}  // namespace bd
