// Static game events: typed multicast lists. Handlers run in subscription order
// inside Raise. During a raise, a handler that is removed is not called any more,
// and one that is added is first called by the next raise.
//
//   static rt::Event<> OnGameStarted;
//   OnGameStarted.Subscribe(this, &QX_Camera::HandleGameStarted);   // in OnEnable
//   OnGameStarted.Unsubscribe(this, &QX_Camera::HandleGameStarted); // in OnDisable
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace rt {

template <typename... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    uint64_t Subscribe(Handler fn) { return Add(std::move(fn), nullptr, {}); }
    template <typename T> uint64_t Subscribe(T* object, void (T::*method)(Args...)) {
        return Add([object, method](Args... a) { (object->*method)(a...); }, object, Key(method));
    }
    void Unsubscribe(uint64_t id) {
        for (Sub& s : subs)
            if (s.id == id && s.alive) Kill(s);
    }
    // Removes one subscription of this object and method (the latest one).
    template <typename T> void Unsubscribe(T* object, void (T::*method)(Args...)) {
        const MethodKey key = Key(method);
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            if (it->alive && it->owner == object && it->key == key) {
                Kill(*it);
                return;
            }
    }
    // Removes every subscription of this object.
    void UnsubscribeAll(const void* object) {
        for (Sub& s : subs)
            if (s.alive && s.owner == object) Kill(s);
    }
    void Clear() {
        for (Sub& s : subs) Kill(s);
    }
    size_t Count() const {
        size_t n = 0;
        for (const Sub& s : subs) n += s.alive;
        return n;
    }

    void Raise(Args... args) {
        ++depth;
        const size_t n = subs.size();
        for (size_t i = 0; i < n; ++i) {
            if (!subs[i].alive) continue;
            Handler fn = subs[i].fn;  // the vector may grow while the handler runs
            fn(args...);
        }
        if (--depth == 0 && dead) Compact();
    }

private:
    struct MethodKey {
        unsigned char bytes[2 * sizeof(void*)] = {};
        bool operator==(const MethodKey& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
    };
    struct Sub {
        uint64_t id;
        Handler fn;
        const void* owner;
        MethodKey key;
        bool alive;
    };
    template <typename M> static MethodKey Key(M method) {
        static_assert(sizeof(M) <= sizeof(MethodKey::bytes));
        MethodKey k;
        std::memcpy(k.bytes, &method, sizeof(M));
        return k;
    }
    uint64_t Add(Handler fn, const void* owner, MethodKey key) {
        subs.push_back({++lastId, std::move(fn), owner, key, true});
        return lastId;
    }
    void Kill(Sub& s) {
        s.alive = false;
        if (depth == 0) Compact();
        else dead = true;
    }
    void Compact() {
        std::erase_if(subs, [](const Sub& s) { return !s.alive; });
        dead = false;
    }

    std::vector<Sub> subs;
    uint64_t lastId = 0;
    int depth = 0;
    bool dead = false;
};

}  // namespace rt
