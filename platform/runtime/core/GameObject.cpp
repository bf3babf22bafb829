/*
 * Keeps a game object's active state, components and scene in step with the engine. An object
 * counts as active only while its scene is loaded and its own flag and those of its ancestors are
 * on. This is worked out on demand, so whoever changes a flag or a parent must take the old answer
 * first and hand it to the engine afterwards.
 */
#include "platform/runtime/core/GameObject.h"

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/EngineAccess.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"

namespace rt {

GameObject::GameObject(Engine& engine, std::string objectName) : name(std::move(objectName)), home(engine) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    if (destroyed || !ownerScene || !ownerScene->isLoaded()) return false;
    for (const Transform* t = &tf; t; t = t->parent())
        if (!t->gameObject().selfActive) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (selfActive == active) return;
    const bool was = activeInHierarchy();
    selfActive = active;
    EngineAccess::OnActiveChanged(home, *this, was);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create || !type.isComponent) {
        log::Error("{} cannot be added to {}: it is not a component class that can be created", type.name, name);
        return nullptr;
    }
    std::unique_ptr<Reflected> made = type.create();
    auto* c = static_cast<Component*>(made.release());
    c->owner = this;
    comps.emplace_back(c);
    // Makes ContactCallbacksTaken scan again; otherwise its kept mask could miss the callbacks of
    // the new component.
    ContactDispatch::ComponentsChanged();
    EngineAccess::OnComponentAdded(home, *this, *c);
    return c;
}

unsigned GameObject::ContactCallbacksTaken() const {
    // The version is read before the scan, so a change made during it leaves an outdated number
    // behind and the next call scans again.
    const unsigned long long now = ContactDispatch::AnswersVersion();
    if (contactsTakenOf != now) {
        unsigned taken = 0;
        for (const auto& c : comps)
            if (const Behaviour* b = ContactDispatch::AsBehaviour(*c)) taken |= ContactDispatch::Taken(*b);
        contactsTaken = taken;
        contactsTakenOf = now;
    }
    return contactsTaken;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : comps)
        if (c->Type().IsA(type)) return c.get();
    return nullptr;
}

void GameObject::SendMessage(std::string_view method, const Value& arg, bool requireReceiver) {
    if (!activeInHierarchy()) return;
    // A called method may add components and reallocate comps, so the loop runs over a copy;
    // components added meanwhile get no message.
    std::vector<Component*> targets;
    for (const auto& c : comps) targets.push_back(c.get());
    bool received = false;
    for (Component* c : targets) {
        const MethodInfo* m = c->Type().FindMethod(method);
        if (!m) continue;
        // Set before the argument check, so a mismatch logs its own error and not the missing
        // receiver as well.
        received = true;
        if (!arg.ConvertsTo(m->argument)) {
            log::Error("SendMessage {} on {}: {} takes another kind of argument", method, name, c->Type().name);
            continue;
        }
        home.Guard(this, "SendMessage", [&] { m->invoke(c, arg); });
    }
    if (!received && requireReceiver) log::Error("SendMessage {} has no receiver! (on {})", method, name);
}

std::string GameObject::Path() const {
    std::string path = name;
    for (const Transform* t = tf.parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

void GameObject::OnParentChanged(bool wasActiveInHierarchy) {
    Transform* p = tf.parent();
    // The scene must change before the engine is told, because activeInHierarchy depends on it. An
    // object that becomes a root keeps its scene.
    if (p && p->gameObject().ownerScene != ownerScene) SetSceneRecursive(p->gameObject().ownerScene);
    EngineAccess::OnActiveChanged(home, *this, wasActiveInHierarchy);
}

void GameObject::SetSceneRecursive(Scene* s) {
    ownerScene = s;
    for (Transform* c : tf.children()) c->gameObject().SetSceneRecursive(s);
}

}  // namespace rt
