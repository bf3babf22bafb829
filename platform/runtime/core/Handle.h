// Handles across lifetimes: a Ref<T> to an object or component reads as empty once
// its target has been destroyed, so "has the cached one been destroyed" is a test
// of the handle, never a dangling pointer.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace rt {

// Thrown when code uses an empty handle, the way a missing design-time reference
// fails the current callback; the engine logs it and the game goes on.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of everything a Ref can point at. The token dies with the target.
class Trackable {
public:
    Trackable() = default;
    Trackable(const Trackable&) : life(std::make_shared<char>(0)) {}
    Trackable& operator=(const Trackable&) { return *this; }
    virtual ~Trackable() = default;

    std::weak_ptr<char> LifeToken() const { return life; }

private:
    std::shared_ptr<char> life = std::make_shared<char>(0);
};

template <typename T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr(target) {
        if (target) life = static_cast<const Trackable*>(target)->LifeToken();
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    // The target, or null once it has been destroyed.
    T* Get() const { return ptr && !life.expired() ? ptr : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &operator*(); }
    T& operator*() const {
        T* p = Get();
        if (!p) throw MissingReference("a reference that is not set, or whose target was destroyed");
        return *p;
    }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() {
        ptr = nullptr;
        life.reset();
    }

private:
    T* ptr = nullptr;
    std::weak_ptr<char> life;
};

}  // namespace rt
