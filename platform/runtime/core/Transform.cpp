/*
 * Keeps a node's position, rotation and scale relative to its parent, and derives its world
 * placement lazily from them. Setters only change local values and mark the node. Reading the
 * world matrix climbs to the root, and each node rebuilds its cached matrix when its own values or
 * its parent's version number changed. World-space setters convert into the parent's space and end
 * in the same local values, so nothing is stored twice. Reparenting relinks the child lists first,
 * then can restore the world placement, and finally notifies.
 */
#include "platform/runtime/core/Transform.h"

#include <algorithm>
#include <cassert>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/GameObject.h"

namespace rt {

// The two flags are cleared separately: localDirty by the next matrix rebuild, changedHere only by
// ClearChanged. Children are not touched; they notice through the version number.
void Transform::MarkDirty() {
    changedHere = true;
    localDirty = true;
}

bool Transform::hasChanged() const {
    return changedHere || (parentTf && parentTf->worldVersion() != parentVersionCleared);
}

void Transform::ClearChanged() {
    changedHere = false;
    // Remembering the parent's version lets hasChanged report later movement of the parent without
    // the parent knowing who watches it.
    parentVersionCleared = parentTf ? parentTf->worldVersion() : 0;
}

void Transform::SetLocalPosition(Vec3 p) {
    localPos = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quat q) {
    // Unit length is kept here because rotations are multiplied along the parent chain, where
    // errors in length would build up.
    localRot = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
    localScl = s;
    MarkDirty();
}
Vec3 Transform::localEulerAngles() const { return math::EulerAngles(localRot); }
void Transform::SetLocalEulerAngles(Vec3 d) { SetLocalRotation(math::Euler(d)); }

namespace {

// translate * rotate * scale, written out: the rotation's columns scaled, the
// position as the last column.
Mat4 LocalMatrix(Vec3 position, Quat rotation, Vec3 scale) {
    Mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1);
    return m;
}

// The product of two placements, whose last rows are (0 0 0 1): three quarters
// of a full matrix product.
Mat4 Compose(const Mat4& parent, const Mat4& local) {
    Mat4 m;
    // The first three columns have w = 0, so the parent's translation adds nothing to them; only
    // the position column, with w = 1, takes it.
    for (int c = 0; c < 3; ++c) m[c] = parent[0] * local[c].x + parent[1] * local[c].y + parent[2] * local[c].z;
    m[3] = parent[0] * local[3].x + parent[1] * local[3].y + parent[2] * local[3].z + parent[3];
    return m;
}

}  // namespace

// Worked out anew only when the node's own values or its parent's world changed
// since the last time: a read walks up to the root, never down.
const Mat4& Transform::localToWorld() const {
    if (!parentTf) {
        if (localDirty) {
            world = LocalMatrix(localPos, localRot, localScl);
            localDirty = false;
            ++version;
        }
        return world;
    }
    // The parent must be refreshed before its version is compared, or a stale number could hide a
    // change higher up.
    const Mat4& parentWorld = parentTf->localToWorld();
    // If this node last saw parent version 4 and the parent is now at 5, it rebuilds and raises
    // its own version, which makes its children rebuild when they are read.
    if (localDirty || parentTf->version != parentVersionSeen) {
        world = Compose(parentWorld, LocalMatrix(localPos, localRot, localScl));
        parentVersionSeen = parentTf->version;
        localDirty = false;
        ++version;
    }
    return world;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }
Quat Transform::rotation() const { return parentTf ? glm::normalize(parentTf->rotation() * localRot) : localRot; }
// Multiplies scales per axis and ignores rotation. Under a parent scaled (2, 1, 1), a child turned
// 90 degrees about z still reports 2 on x, although its y axis is the stretched one.
Vec3 Transform::lossyScale() const { return parentTf ? parentTf->lossyScale() * localScl : localScl; }

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(parentTf ? Vec3(parentTf->worldToLocal() * Vec4(p, 1)) : p);
}
void Transform::SetRotation(Quat q) {
    // Removes the parent's turn first: with the parent at 90 degrees about y and 120 wanted, the
    // local rotation becomes 30.
    SetLocalRotation(parentTf ? glm::inverse(parentTf->rotation()) * q : q);
}
void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    // Both local values from the parent as it is, then one walk down.
    localPos = parentTf ? Vec3(parentTf->worldToLocal() * Vec4(p, 1)) : p;
    localRot = glm::normalize(parentTf ? glm::inverse(parentTf->rotation()) * q : q);
    MarkDirty();
}
Vec3 Transform::eulerAngles() const { return math::EulerAngles(rotation()); }
void Transform::SetEulerAngles(Vec3 d) { SetRotation(math::Euler(d)); }

Vec3 Transform::forward() const { return rotation() * math::Forward; }
Vec3 Transform::right() const { return rotation() * math::Right; }
Vec3 Transform::up() const { return rotation() * math::Up; }

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
    const Vec3 dir = target - position();
    // A target this close gives no usable direction, so the present rotation stays.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(math::LookRotation(dir, worldUp));
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
    const Quat q = math::AngleAxis(degrees, axis);
    // Multiplying on the right turns about the node's own axes, on the left about the world's.
    if (space == Space::Self) SetLocalRotation(localRot * q);
    else SetRotation(q * rotation());
}

void Transform::Rotate(Vec3 e, Space space) {
    const Quat q = math::Euler(e);
    if (space == Space::Self) SetLocalRotation(localRot * q);
    else SetRotation(q * rotation());
}

void Transform::Translate(Vec3 offset, Space space) {
    // The offset is rotated but not scaled, so a Self move of 2 covers 2 world units whatever the
    // node's scale.
    SetPosition(position() + (space == Space::Self ? TransformDirection(offset) : offset));
}

Vec3 Transform::TransformPoint(Vec3 p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
Vec3 Transform::InverseTransformPoint(Vec3 p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
Vec3 Transform::TransformDirection(Vec3 d) const { return rotation() * d; }
Vec3 Transform::InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

namespace {
struct ParentChanges {
    Event<Transform&> raised;
};
}  // namespace

Event<Transform&>& Transform::ParentChanged(Engine& engine) { return engine.Registry<ParentChanges>().raised; }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parentTf) return;
    assert((!newParent || !newParent->IsChildOf(*this)) && "SetParent would make a cycle");
    // Still refuses the cycle when asserts are compiled out; IsChildOf counts the node itself, so
    // self-parenting is refused too.
    if (newParent && newParent->IsChildOf(*this)) return;
    // World values and the active state must be read before relinking, while they still follow
    // from the old parent.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    const bool wasActive = owner.activeInHierarchy();
    if (parentTf) std::erase(parentTf->childList, this);
    parentTf = newParent;
    if (newParent) newParent->childList.push_back(this);
    if (worldPositionStays) {
        const Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1);
        // Divides by the parent's scale with its sign kept: world 6 under a parent of -2 gives 6 /
        // 2 * -1 = -3. The small constants keep a zero parent scale from dividing by zero or
        // giving a zero sign.
        localScl = ws / glm::max(glm::abs(ps), Vec3(1e-6f)) * glm::sign(ps + Vec3(1e-12f));
        SetRotation(wr);
        SetPosition(wp);
    }
    // Needed even when the local values stay as they were: the new parent's version may happen to
    // equal the one last seen from the old parent.
    MarkDirty();
    owner.OnParentChanged(wasActive);
    ParentChanged(owner.engine()).Raise(*this);
}

Transform* Transform::GetChild(int index) const {
    assert(index >= 0 && index < childCount() && "GetChild index out of range");
    // Without asserts, at() still throws on a bad index; a negative one becomes a huge size_t.
    return childList.at(size_t(index));
}

int Transform::GetSiblingIndex() const {
    if (!parentTf) return 0;
    auto it = std::find(parentTf->childList.begin(), parentTf->childList.end(), this);
    return int(it - parentTf->childList.begin());
}

// Walks one name at a time: "../Gun" goes up, then to the child Gun. An empty path gives this
// node, and a leading slash is skipped rather than meaning the root.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!at->parentTf) return nullptr;
            at = at->parentTf;
            continue;
        }
        const Transform* next = nullptr;
        for (Transform* c : at->childList)
            if (c->owner.name == part) {
                // The first child of that name wins and the search never backtracks, so a later
                // sibling with the same name is not tried if the rest of the path fails.
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parentTf) t = t->parentTf;
    return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parentTf)
        if (t == &ancestor) return true;
    return false;
}

}  // namespace rt
