// Components hang on game objects. Behaviours are components with an enabled flag
// and the callbacks of the lifecycle below.
//
// The lifecycle, in one place:
// - Awake: once per behaviour, when its object is first active in the hierarchy
//   (inside the creating or activating call), disabled behaviours included. On one
//   object every behaviour's Awake runs, then OnEnable for the enabled ones; then
//   the object's children, in order.
// - OnEnable / OnDisable: whenever the behaviour becomes, or stops being, enabled
//   on an active object; OnDisable also before destruction.
// - Start: once, before the behaviour's first FixedUpdate or Update. A behaviour
//   that becomes enabled during a frame starts in the next frame's start phase and
//   takes no per-frame callback before it.
// - Frame order: work posted to the main-thread queue (Engine::mainThread), input,
//   Start of behaviours enabled before the frame, fixed steps (FixedUpdate,
//   physics, contact callbacks, sequences waiting for the step), Start of new
//   behaviours, Update, timed sequences and delayed calls that are due,
//   LateUpdate, render, then the end of the frame: pending destructions, then a
//   pending scene switch. Systems' hooks run in the order the systems were added
//   (see BuildEngine in app/Assembly.h).
// - Objects created during a callback get Awake/OnEnable at once and join the
//   per-frame lists for the next frame; objects destroyed during a callback live
//   until the end of the frame. Lists are never changed while they are iterated:
//   removals leave a gap that is closed after the pass, additions wait for it.
// - OnDestroy last, after OnDisable; then handles to the behaviour are empty.
// - Deactivating an object stops its behaviours' timed sequences; disabling a
//   behaviour does not.
// - An exception thrown by a callback (an empty reference, say) is logged with the
//   object's name and ends that callback only.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/core/Reflection.h"
#include "platform/runtime/core/Routine.h"

namespace rt {

class GameObject;
class Transform;
class Engine;
struct Collision;
class Collider;
struct ContactDispatch;

class Component : public Reflected {
    RT_TYPE(Component, Reflected)
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *owner; }
    // The engine of this component's object: everything a component asks of the game
    // (time, input, physics, registries, other objects) goes through it.
    Engine& engine() const;
    Transform& transform() const;
    const std::string& name() const;
    bool CompareTag(std::string_view tag) const;

    template <typename T> T* GetComponent() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent(bool includeInactive = false) const;

    // Objects of this component's engine (see Engine for what each does).
    GameObject* Instantiate(GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr) const;
    GameObject* Instantiate(GameObject& original, Transform* parent = nullptr) const;
    // A copy of the component's object; returns the copy's matching component.
    template <typename T> T* Instantiate(T& original, Vec3 position, Quat rotation, Transform* parent = nullptr) const;
    void Destroy(GameObject* object, float delaySeconds = 0) const;
    void Destroy(Component* component, float delaySeconds = 0) const;
    void DontDestroyOnLoad(GameObject* object) const;
    template <typename T> T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

protected:
    friend class GameObject;
    friend class Engine;
    friend struct ContactDispatch;
    GameObject* owner = nullptr;
    Behaviour* behaviour = nullptr;  // this, when it is a behaviour (no cast per contact)
};

class Behaviour : public Component {
    RT_TYPE(Behaviour, Component)
public:
    Behaviour() { behaviour = this; }
    bool enabled() const { return isEnabled; }
    void SetEnabled(bool on);
    // Enabled, on an object that is active in the hierarchy, and awake.
    bool isActiveAndEnabled() const;

    // Timed sequences owned by this behaviour. Starting one runs its first step now.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& routine);
    void StopAllRoutines();

    // Delayed calls of this behaviour's methods by name, in game time.
    void Invoke(const std::string& method, float delaySeconds);
    void InvokeRepeating(const std::string& method, float delaySeconds, float repeatSeconds);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;
    bool IsInvoking() const;

protected:
    friend class Engine;
    friend class GameObject;
    friend struct ContactDispatch;
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}
    // The contact callbacks a class does not override note so on their first call,
    // and the dispatcher stops building and sending that kind to this behaviour.
    virtual void OnCollisionEnter(const Collision&) { Ignore(0); }
    virtual void OnCollisionStay(const Collision&) { Ignore(1); }
    virtual void OnCollisionExit(const Collision&) { Ignore(2); }
    virtual void OnTriggerEnter(Collider&) { Ignore(3); }
    virtual void OnTriggerStay(Collider&) { Ignore(4); }
    virtual void OnTriggerExit(Collider&) { Ignore(5); }

private:
    friend struct ContactDispatch;
    void Ignore(int callback) {
        if (ignoredContacts & (1u << callback)) return;
        ignoredContacts |= 1u << callback;
        ++contactAnswers;
    }
    // Grows whenever some object's answer to which contact callbacks it takes may
    // have changed: a component came or went, or a behaviour showed that it leaves
    // a callback as the default. Objects keep their answer while it stays the same.
    static inline unsigned long long contactAnswers = 1;

    bool isEnabled = true;
    // Lifecycle state, owned by the engine.
    bool awoken = false;
    bool live = false;      // OnEnable has run and OnDisable has not
    bool started = false;
    bool startQueued = false;
    int startSlot = -1;  // position in the engine's start queue while queued
    bool destroyed = false;
    int slots[3] = {-1, -1, -1};  // positions in the update, late and fixed lists
    unsigned ignoredContacts = 0;  // bit (trigger ? 3 : 0) + phase: a callback left as the default
};

// The dispatcher of contact callbacks calls these; they are not for game code.
struct ContactDispatch {
    // Bit of a callback: phase 0 begin, 1 stay, 2 end.
    static unsigned Bit(bool trigger, int phase) { return 1u << ((trigger ? 3 : 0) + phase); }
    static Behaviour* AsBehaviour(Component& c) { return c.behaviour; }
    // False once the behaviour has shown that it leaves that callback as the default.
    static bool Wants(const Behaviour& b, unsigned bit) { return !(b.ignoredContacts & bit); }
    // Every callback's Bit() that the behaviour may still take.
    static unsigned Taken(const Behaviour& b) { return ~b.ignoredContacts & 0x3fu; }
    static unsigned long long AnswersVersion() { return Behaviour::contactAnswers; }
    static void ComponentsChanged() { ++Behaviour::contactAnswers; }
    static void CollisionEnter(Behaviour& b, const Collision& c) { b.OnCollisionEnter(c); }
    static void CollisionStay(Behaviour& b, const Collision& c) { b.OnCollisionStay(c); }
    static void CollisionExit(Behaviour& b, const Collision& c) { b.OnCollisionExit(c); }
    static void TriggerEnter(Behaviour& b, Collider& c) { b.OnTriggerEnter(c); }
    static void TriggerStay(Behaviour& b, Collider& c) { b.OnTriggerStay(c); }
    static void TriggerExit(Behaviour& b, Collider& c) { b.OnTriggerExit(c); }
};

}  // namespace rt

#include "platform/runtime/core/GameObject.h"

namespace rt {
template <typename T> T* Component::GetComponent() const { return owner->GetComponent<T>(); }
template <typename T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner->GetComponentInChildren<T>(includeInactive);
}
template <typename T> T* Component::GetComponentInParent(bool includeInactive) const {
    return owner->GetComponentInParent<T>(includeInactive);
}
}  // namespace rt
