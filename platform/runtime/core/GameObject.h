// Game objects: a name, a tag, a layer, an active flag, a transform and components.
// Objects are owned by the engine; code holds Ref<GameObject> across frames.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/core/Handle.h"
#include "platform/runtime/core/Transform.h"
#include "platform/runtime/core/Value.h"

namespace rt {

class Component;
class Behaviour;
class Scene;
class Engine;
struct TypeInfo;

class GameObject : public Trackable {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    Transform& transform() { return tf; }
    const Transform& transform() const { return tf; }

    bool activeSelf() const { return selfActive; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // The engine that owns this object: the way from game code to time, input,
    // physics, the registries and the other objects.
    Engine& engine() const { return home; }
    Scene* scene() const { return ownerScene; }
    bool IsTemplate() const { return isTemplate; }
    // Destroy() has been called; the object lives until the end of the frame.
    bool IsPendingDestroy() const { return pendingDestroy; }
    // Its place among the engine's live objects, which are kept in creation order.
    size_t creationRank() const { return poolIndex; }

    template <typename T> T* AddComponent() { return static_cast<T*>(AddComponent(T::StaticType())); }
    Component* AddComponent(const TypeInfo& type);

    const std::vector<std::unique_ptr<Component>>& components() const { return comps; }
    // The contact callbacks (ContactDispatch::Bit) that some behaviour of this object
    // may still take, kept until a component comes or goes or a callback is found
    // left as the default anywhere.
    unsigned ContactCallbacksTaken() const;
    Component* GetComponent(const TypeInfo& type) const;
    template <typename T> T* GetComponent() const;
    template <typename T> std::vector<T*> GetComponents() const;
    // Itself and its descendants, depth first; inactive objects only when asked.
    template <typename T> T* GetComponentInChildren(bool includeInactive = false);
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false);
    // Itself and its ancestors; inactive objects only when asked.
    template <typename T> T* GetComponentInParent(bool includeInactive = false);

    // Calls the method named `method` on every behaviour of this object, when the
    // object is active. Without a receiver an error is logged if one is required.
    void SendMessage(std::string_view method, const Value& arg = {}, bool requireReceiver = true);

    // The object's path from its root ("Root/Child/Leaf"), for messages.
    std::string Path() const;

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    friend class Behaviour;
    friend class SceneManager;
    explicit GameObject(Engine& engine, std::string objectName);
    void OnParentChanged(bool wasActiveInHierarchy);
    void SetSceneRecursive(Scene* s);

    Engine& home;
    Transform tf{*this};
    std::vector<std::unique_ptr<Component>> comps;
    mutable unsigned contactsTaken = 0;
    mutable unsigned long long contactsTakenOf = 0;  // ContactDispatch::AnswersVersion() then
    Scene* ownerScene = nullptr;
    bool selfActive = true;
    bool isTemplate = false;
    bool pendingDestroy = false;
    bool destroyed = false;
    size_t poolIndex = 0;
};

template <typename T> T* GameObject::GetComponent() const {
    for (const auto& c : comps)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <typename T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : comps)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <typename T> T* GameObject::GetComponentInChildren(bool includeInactive) {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : tf.children())
        if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* c : tf.children()) {
        auto sub = c->gameObject().GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <typename T> T* GameObject::GetComponentInParent(bool includeInactive) {
    for (Transform* t = &tf; t; t = t->parent()) {
        GameObject& o = t->gameObject();
        if (!includeInactive && !o.activeInHierarchy()) continue;
        if (T* c = o.GetComponent<T>()) return c;
    }
    return nullptr;
}

}  // namespace rt
