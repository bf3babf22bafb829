// Placement of a game object: local position, rotation and scale under a parent,
// with world values derived lazily. Every object has exactly one.
#pragma once

#include <string_view>
#include <vector>

#include "platform/runtime/core/Event.h"
#include "platform/runtime/core/Handle.h"
#include "platform/runtime/core/Math.h"

namespace rt {

class Engine;
class GameObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner; }

    Vec3 localPosition() const { return localPos; }
    Quat localRotation() const { return localRot; }
    Vec3 localScale() const { return localScl; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(Vec3 degrees);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetPositionAndRotation(Vec3 p, Quat q);
    Vec3 eulerAngles() const;
    void SetEulerAngles(Vec3 degrees);

    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;

    // Turns the object so that its forward points at `target`, its up towards `worldUp`.
    void LookAt(Vec3 target, Vec3 worldUp = math::Up);
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void Translate(Vec3 offset, Space space = Space::Self);

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const;  // rotation only
    Vec3 InverseTransformDirection(Vec3 world) const;
    const Mat4& localToWorld() const;
    // Grows each time the world matrix is worked out anew (never 0 once it has
    // been): what was derived from a matrix of the same version still holds.
    unsigned long long worldVersion() const {
        localToWorld();
        return version;
    }
    // The world matrix and its version in one read.
    const Mat4& localToWorld(unsigned long long& worldVersionOut) const {
        const Mat4& m = localToWorld();
        worldVersionOut = version;
        return m;
    }
    Mat4 worldToLocal() const;

    Transform* parent() const { return parentTf; }
    // Re-parents; with worldPositionStays the world placement is kept, otherwise the
    // local values are kept. A null parent makes the object a root of its scene.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return childList; }
    int childCount() const { return int(childList.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    // A descendant by a path of child names separated by '/', or null.
    Transform* Find(std::string_view path) const;
    Transform* root();
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too

    // True after any change made through this interface to the object or to an
    // object above it, until ClearChanged(); the physics backend clears it after
    // syncing a body, so a move from code can be told from a simulated one. A
    // change marks only its own node: a node below learns of it by its parent's
    // world version, so moving a figure of many parts costs one mark, not a walk.
    bool hasChanged() const;
    void ClearChanged();

    // Raised whenever SetParent gives one of `engine`'s objects another parent,
    // after the move, with the object's transform: what was worked out from the
    // shape of its hierarchy (the renderer's figures) is looked at again below it.
    // (Objects made under a parent or destroyed come and go with their components.)
    static Event<Transform&>& ParentChanged(Engine& engine);

private:
    friend class GameObject;
    friend class Engine;
    void MarkDirty();

    GameObject& owner;
    Transform* parentTf = nullptr;
    std::vector<Transform*> childList;
    Vec3 localPos{0};
    Quat localRot{1, 0, 0, 0};
    Vec3 localScl{1};
    mutable Mat4 world{1};
    mutable unsigned long long version = 0;
    // The parent's world version that `world` was worked out from.
    mutable unsigned long long parentVersionSeen = 0;
    // The parent's world version when the changed mark was last cleared.
    mutable unsigned long long parentVersionCleared = 0;
    mutable bool localDirty = true;  // the local values changed since `world` was worked out
    bool changedHere = false;        // a change of this node's own since ClearChanged()
};

}  // namespace rt
