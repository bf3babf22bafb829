// [SECTION] Registration
// [SECTION] Placing bodies and colliders
// [SECTION] Following transforms
// [SECTION] Stepping and delivering contacts
#include "platform/runtime/physics/PhysicsSystem.h"

#include <algorithm>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/KeptLists.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/physics/Collider.h"
#include "platform/runtime/physics/Collision.h"
#include "platform/runtime/physics/Rigidbody.h"

namespace rt {

namespace {

// One axis apart by more than 1e-5 is enough. The slack absorbs the rounding left when a
// collider's local pose is worked out again from world poses.
bool Differs(Vec3 a, Vec3 b) { return glm::any(glm::greaterThan(glm::abs(a - b), Vec3(1e-5f))); }
// q and -q are the same rotation, hence the absolute value. For unit quaternions the dot is the
// cosine of half the angle between them, so the limit lets turns of up to about 0.16 degrees pass
// as equal.
bool Differs(Quat a, Quat b) { return std::abs(glm::dot(a, b)) < 1 - 1e-6f; }

}  // namespace

// Constant time, at the price of order: the last item fills the gap. Removing index 1 from A, B,
// C, D leaves A, D, C with D's listIndex now 1. The item's own index is reset last, because when
// it is itself the last entry the line that renumbers the moved item writes to it too.
template <typename T> void PhysicsSystem::SwapRemove(std::vector<T*>& list, T& item) {
    const int i = item.listIndex;
    if (i < 0) return;
    list[size_t(i)] = list.back();
    list[size_t(i)]->listIndex = i;
    list.pop_back();
    item.listIndex = -1;
}

// The nearest registered body wins, starting at the object itself. Remove takes a body off the
// list before its colliders are placed again, so this search then passes it by and reaches one
// further up.
Rigidbody* PhysicsSystem::OwningBody(GameObject& object) {
    for (Transform* t = &object.transform(); t; t = t->parent())
        for (Rigidbody* r : t->gameObject().GetComponents<Rigidbody>())
            if (r->listIndex >= 0) return r;
    return nullptr;
}

Transform* Collision::transform() const { return gameObject ? &gameObject->transform() : nullptr; }

// ---------------------------------------------------------------------------
// [SECTION] Registration
// ---------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(Engine& e) : engine(e) {
    // All ones means every layer meets every other. ApplyLayerMatrix compares against this, so if
    // the project's masks are the same, the world simply keeps those it started with.
    masks.fill(~0u);
    ApplyLayerMatrix();
}

PhysicsSystem::~PhysicsSystem() {
    // Components outliving the system (never in a running engine) forget it.
    for (Rigidbody* r : bodies) {
        r->body = {};
        r->listIndex = -1;
        r->waiting = false;
    }
    for (Collider* c : colliders) {
        c->shape = {};
        c->body = nullptr;
        c->listIndex = -1;
        c->waiting = false;
    }
}

PhysicsSystem& PhysicsSystem::Of(Engine& e) { return e.RequireSystem<PhysicsSystem>(); }

// Only queues the body; PlaceBody creates it during a later Sync. It is listed at once, so
// OwningBody can already return a body that has no valid handle yet.
void PhysicsSystem::Add(Rigidbody& r) {
    if (r.listIndex >= 0) return;
    r.listIndex = int(bodies.size());
    bodies.push_back(&r);
    r.waiting = true;
    waitingBodies.push_back(&r);
}

void PhysicsSystem::Remove(Rigidbody& r) {
    if (r.listIndex < 0) return;
    if (r.waiting) std::erase(waitingBodies, &r);
    r.waiting = false;
    SwapRemove(bodies, r);
    // A body that was still waiting never reached the world: it has no shapes to release and no
    // pairs to end.
    if (!physics.IsValid(r.body)) return;
    // Its colliders leave with it and wait to be placed again (as static geometry
    // or under a body further up) if they stay enabled.
    Removed removed;
    // The owners are noted while the shapes still exist; EndRemoved needs them to tell which
    // collider of an ended pair has gone.
    for (ShapeId id : physics.Shapes(r.body)) {
        Collider* c = physics.Owner(id);
        removed.emplace_back(id, c);
    }
    std::vector<ContactEvent> ended;
    // Velocities live in the world, so they are read before the body is destroyed and kept in def.
    r.def.velocity = physics.Velocity(r.body);
    r.def.angularVelocity = physics.AngularVelocity(r.body);
    physics.DestroyBody(r.body, &ended);
    r.body = {};
    // The colliders are detached and queued before EndRemoved runs, since that calls game code,
    // which must not meet handles of shapes that no longer exist.
    for (auto& [id, c] : removed) {
        if (!c) continue;
        c->shape = {};
        c->body = nullptr;
        if (c->listIndex >= 0 && !c->waiting) {
            c->waiting = true;
            waitingColliders.push_back(c);
        }
    }
    EndRemoved(ended, removed);
}

void PhysicsSystem::Add(Collider& c) {
    if (c.listIndex >= 0) return;
    c.listIndex = int(colliders.size());
    colliders.push_back(&c);
    c.waiting = true;
    waitingColliders.push_back(&c);
}

// The collider leaves the lists before Unplace, so callbacks that Unplace sends find it already
// unregistered and a nested Remove returns at once.
void PhysicsSystem::Remove(Collider& c) {
    if (c.listIndex < 0) return;
    if (c.waiting) std::erase(waitingColliders, &c);
    c.waiting = false;
    SwapRemove(colliders, c);
    Unplace(c);
}

// Takes the shape out, which ends its touching pairs, and queues the collider to be built anew.
// One that is already waiting needs nothing: its values are read only when it is placed.
void PhysicsSystem::Refresh(Collider& c) {
    if (c.listIndex < 0 || c.waiting) return;
    Unplace(c);
    c.waiting = true;
    waitingColliders.push_back(&c);
}

// ---------------------------------------------------------------------------
// [SECTION] Placing bodies and colliders
// ---------------------------------------------------------------------------

void PhysicsSystem::ApplyLayerMatrix() {
    std::array<unsigned, 32> now;
    Project& project = engine.project();
    for (int i = 0; i < 32; ++i) now[size_t(i)] = project.CollisionMaskOf(i);
    // Runs in each Sync, so the world is told only when at least one of the 32 masks has changed.
    if (now != masks) {
        masks = now;
        physics.SetLayerMasks(masks);
    }
}

void PhysicsSystem::Sync() {
    // Placing can end pairs, and so run callbacks that call Sync again. The inner call returns at
    // once; colliders queued meanwhile are picked up by the outer loops.
    if (syncing) return;
    syncing = true;
    ApplyLayerMatrix();
    while (!waitingBodies.empty()) {
        // The list is moved out first, because placing may append to the member while this loop
        // runs. The outer loop repeats until nothing new was queued.
        auto list = std::move(waitingBodies);
        waitingBodies.clear();
        for (Rigidbody* r : list) {
            // The flag, not the entry, decides: a body removed or placed by other means since it
            // was queued has it off, and one queued twice is placed once.
            if (!r->waiting) continue;
            r->waiting = false;
            PlaceBody(*r);
        }
    }
    // Colliders come after bodies, so that they find their owner in place, and because PlaceBody
    // can queue further colliders.
    while (!waitingColliders.empty()) {
        auto list = std::move(waitingColliders);
        waitingColliders.clear();
        for (Collider* c : list) {
            if (!c->waiting) continue;
            c->waiting = false;
            PlaceCollider(*c);
        }
    }
    FollowTransforms();
    Stats::Set("physics.bodies", physics.BodyCount());
    syncing = false;
}

void PhysicsSystem::PlaceBody(Rigidbody& r) {
    Transform& tf = r.transform();
    BodyDef def = r.Describe();
    def.position = tf.position();
    def.rotation = tf.rotation();
    r.body = physics.CreateBody(def);
    r.writtenPosition = def.position;
    r.writtenRotation = def.rotation;
    if (r.neverSleep) physics.SetNeverSleep(r.body, true);
    if (r.sleepWhenPlaced) physics.Sleep(r.body);
    r.sleepWhenPlaced = false;
    // The body was just created at this pose; a flag left set would make FollowTransforms teleport
    // it there again.
    tf.ClearChanged();
    // Colliders below it that stood alone or belonged to a body further up move onto it.
    for (Collider* c : r.gameObject().GetComponentsInChildren<Collider>()) {
        // Waiting colliders are left out, as PlaceCollider will look up their body anyway.
        if (c->listIndex < 0 || c->waiting || !physics.IsValid(c->shape)) continue;
        if (OwningBody(c->gameObject()) != &r || c->body == &r) continue;
        Unplace(*c);
        c->waiting = true;
        waitingColliders.push_back(c);
    }
}

ShapeDef PhysicsSystem::DescribePlaced(Collider& c, Rigidbody* r) const {
    ShapeDef def = c.Describe();
    Transform& tf = c.transform();
    def.isTrigger = c.isTrigger;
    def.friction = c.friction;
    def.restitution = c.bounciness;
    def.layer = std::clamp(c.gameObject().layer, 0, 31);
    def.scale = tf.lossyScale();
    def.owner = &c;
    // A collider on the body's own object, or without a body, keeps the default local pose, since
    // the body itself carries the object's pose. Otherwise the offset is turned into the body's
    // frame: with the body at (10,0,0) turned 90 degrees about y, a collider at (10,0,-2) gets
    // (2,0,0). Scale stays the world scale.
    if (r && &r->gameObject() != &c.gameObject()) {
        Transform& bt = r->transform();
        const Quat inv = glm::inverse(bt.rotation());
        def.localPosition = inv * (tf.position() - bt.position());
        def.localRotation = inv * tf.rotation();
    }
    return def;
}

void PhysicsSystem::PlaceCollider(Collider& c) {
    Rigidbody* r = OwningBody(c.gameObject());
    // A body registered after Sync's body loop may still be waiting here. It is created now, or
    // the collider would be placed as static geometry. PlaceBody passes over this collider, which
    // has no valid shape yet.
    if (r && !physics.IsValid(r->body) && r->waiting) {
        r->waiting = false;  // placed now; its entry in the waiting list is skipped
        PlaceBody(*r);
    }
    const ShapeDef def = DescribePlaced(c, r);
    if (r && physics.IsValid(r->body)) {
        c.shape = physics.AddShape(r->body, def);
        c.body = r;
    } else {
        // Each collider without a body gets a static body of its own. The null c.body records
        // this: Unplace then destroys that whole body, and FollowTransforms moves it instead of
        // the shape.
        BodyDef bd;
        bd.kind = BodyKind::Static;
        bd.position = c.transform().position();
        bd.rotation = c.transform().rotation();
        c.shape = physics.AddShape(physics.CreateBody(bd), def);
        c.body = nullptr;
    }
    // What the world was given, kept so that FollowTransforms can tell a real change from a
    // transform that was merely marked.
    c.placedLayer = def.layer;
    c.placedPosition = def.localPosition;
    c.placedRotation = def.localRotation;
    c.placedScale = def.scale;
    c.transform().ClearChanged();
}

void PhysicsSystem::Unplace(Collider& c) {
    if (!physics.IsValid(c.shape)) {
        c.shape = {};
        c.body = nullptr;
        return;
    }
    std::vector<ContactEvent> ended;
    // The id is copied before c.shape is cleared, as EndRemoved matches the ended pairs by it.
    const Removed removed{{c.shape, &c}};
    if (c.body) physics.RemoveShape(c.shape, &ended);
    else physics.DestroyBody(physics.BodyOf(c.shape), &ended);
    c.shape = {};
    c.body = nullptr;
    EndRemoved(ended, removed);
}

// ---------------------------------------------------------------------------
// [SECTION] Following transforms
// ---------------------------------------------------------------------------

void PhysicsSystem::FollowTransforms() {
    for (Rigidbody* r : bodies) {
        if (!physics.IsValid(r->body)) continue;
        Transform& tf = r->transform();
        if (!tf.hasChanged()) continue;
        r->writtenPosition = tf.position();
        r->writtenRotation = tf.rotation();
        // A kinematic body is moved to its new pose by the step; the others are put there
        // directly. Either way the written pose follows, so WriteBack does not take the game's
        // move for one made by physics.
        if (r->kinematic) physics.MoveKinematic(r->body, r->writtenPosition, r->writtenRotation);
        else physics.Teleport(r->body, r->writtenPosition, r->writtenRotation);
        tf.ClearChanged();
    }
    for (size_t i = 0; i < colliders.size(); ++i) {
        Collider& c = *colliders[i];
        if (!physics.IsValid(c.shape)) continue;
        GameObject& o = c.gameObject();
        if (o.layer != c.placedLayer) {
            c.placedLayer = std::clamp(o.layer, 0, 31);
            physics.SetLayer(c.shape, c.placedLayer);
        }
        Transform& tf = c.transform();
        if (!tf.hasChanged()) continue;
        tf.ClearChanged();
        // The static body holds position and rotation, so the shape stays at its origin and only a
        // change of scale touches the shape itself.
        if (!c.body) {
            const BodyId b = physics.BodyOf(c.shape);
            physics.Teleport(b, tf.position(), tf.rotation());
            if (Differs(tf.lossyScale(), c.placedScale)) {
                c.placedScale = tf.lossyScale();
                physics.SetPlacement(c.shape, Vec3(0), Quat(1, 0, 0, 0), c.placedScale);
            }
            continue;
        }
        // A collider under its body: only a move relative to the body counts.
        const ShapeDef def = DescribePlaced(c, c.body);
        // When body and collider move together by 5 units, the collider's transform is marked but
        // its local pose comes out the same, and nothing is sent to the world.
        if (Differs(def.localPosition, c.placedPosition) || Differs(def.localRotation, c.placedRotation) ||
            Differs(def.scale, c.placedScale)) {
            c.placedPosition = def.localPosition;
            c.placedRotation = def.localRotation;
            c.placedScale = def.scale;
            physics.SetPlacement(c.shape, def.localPosition, def.localRotation, def.scale);
        }
    }
}

// Only bodies whose pose differs from the one their object holds are written: a
// resting crate or a zombie held in place costs nothing.
void PhysicsSystem::WriteBack() {
    for (Rigidbody* r : bodies) {
        if (!physics.IsValid(r->body) || r->kinematic || physics.IsSleeping(r->body)) continue;
        Transform& tf = r->transform();
        const Vec3 p = physics.Position(r->body);
        const Quat q = physics.Rotation(r->body);
        // The comparison is exact, so even the smallest motion is written. A transform changed
        // after the last Sync is overwritten with the body's pose, even if the body has not moved.
        if (!tf.hasChanged() && p == r->writtenPosition && q == r->writtenRotation) continue;
        r->writtenPosition = p;
        r->writtenRotation = q;
        tf.SetPositionAndRotation(p, q);
        // Otherwise the next FollowTransforms would take this write for a move by the game and
        // teleport the body.
        tf.ClearChanged();
    }
    // Child colliders were marked by their body's move; that was no move of theirs.
    for (Collider* c : colliders)
        if (c->body) c->transform().ClearChanged();
}

// ---------------------------------------------------------------------------
// [SECTION] Stepping and delivering contacts
// ---------------------------------------------------------------------------

int PhysicsSystem::AddPreStepListener(std::function<void(float)> listener) {
    preStep.emplace_back(nextPreStep, std::move(listener));
    return nextPreStep++;
}

void PhysicsSystem::RemovePreStepListener(int id) {
    for (auto& [lid, fn] : preStep)
        if (lid == id) fn = nullptr;  // removed during a call: compacted afterwards
    // Erasing during the calls would shift the entries under FixedStep's index and skip a
    // listener.
    if (!inPreStep) std::erase_if(preStep, [](const auto& l) { return !l.second; });
}

void PhysicsSystem::FixedStep(float dt) {
    Sync();
    inPreStep = true;
    // The size is read on each turn, so a listener added by another one is still called in this
    // step.
    for (size_t i = 0; i < preStep.size(); ++i)
        if (preStep[i].second) {
            // Called through a copy: the listener may add others, which can reallocate the list,
            // or remove itself, which clears the stored function.
            auto fn = preStep[i].second;
            fn(dt);
        }
    inPreStep = false;
    std::erase_if(preStep, [](const auto& l) { return !l.second; });
    physics.Step(dt);
    // Transforms are written before delivery, so callbacks see the poses after the step.
    WriteBack();
    // A copy: deliveries may place colliders, which never steps, but keep it plain.
    // The copies keep their room from step to step.
    MakeRoom(stepEvents, physics.Events().size());
    MakeRoom(stepPoints, physics.Points().size());
    stepEvents.assign(physics.Events().begin(), physics.Events().end());
    stepPoints.assign(physics.Points().begin(), physics.Points().end());
    Deliver(stepEvents, stepPoints);
    Stats::Set("physics.contacts", double(stepEvents.size()));
}

void PhysicsSystem::Deliver(const std::vector<ContactEvent>& events, const std::vector<ContactPoint>& points) {
    // Together with deliverCursor this lets EndRemoved, reached from within a callback, see which
    // events are still to come.
    delivering = &events;
    Collision& ca = collisionA;
    Collision& cb = collisionB;
    for (deliverCursor = 0; deliverCursor < events.size(); ++deliverCursor) {
        const ContactEvent& e = events[deliverCursor];
        Collider* a = physics.Owner(e.a);
        Collider* b = physics.Owner(e.b);
        if (!a || !b) continue;  // left the world during an earlier callback
        // Asked before the points are copied, so events nobody listens to cost little.
        if (!Wanted(e.phase, e.trigger, *a) && !Wanted(e.phase, e.trigger, *b)) continue;
        if (e.trigger) {
            Send(e.phase, true, *a, *b, nullptr);
            // The first side's callback may have removed either shape, so both are checked before
            // the other side is told.
            if (physics.IsValid(e.a) && physics.IsValid(e.b)) Send(e.phase, true, *b, *a, nullptr);
            continue;
        }
        MakeRoom(ca.contacts, e.pointCount);
        MakeRoom(cb.contacts, e.pointCount);
        ca.contacts.assign(points.begin() + e.firstPoint, points.begin() + e.firstPoint + e.pointCount);
        ca.relativeVelocity = e.relativeVelocity;
        ca.impulse = e.impulse;
        cb.contacts = ca.contacts;
        // Each side reads the contact from its own view: normals point towards it, and the
        // velocity is the other's minus its own. With a at rest and b falling at (0,-3,0), a gets
        // (0,-3,0) and b gets (0,3,0).
        for (ContactPoint& p : cb.contacts) p.normal = -p.normal;
        cb.relativeVelocity = -e.relativeVelocity;
        cb.impulse = -e.impulse;
        Send(e.phase, false, *a, *b, &ca);
        if (physics.IsValid(e.a) && physics.IsValid(e.b)) Send(e.phase, false, *b, *a, &cb);
    }
    delivering = nullptr;
}

void PhysicsSystem::EndRemoved(const std::vector<ContactEvent>& ended, const Removed& removed) {
    for (const ContactEvent& e : ended) {
        // A pair whose begin is still to be delivered in this batch ends unseen.
        if (delivering) {
            bool due = false;
            // If the callback of event 2 removes a crate whose begin is event 5, an end sent now
            // would come before any begin. It is dropped, and Deliver skips event 5 because the
            // crate's owner is gone, so the pair is never reported.
            for (size_t i = deliverCursor + 1; i < delivering->size() && !due; ++i) {
                const ContactEvent& d = (*delivering)[i];
                due = d.phase == ContactPhase::Begin && d.a == e.a && d.b == e.b;
            }
            if (due) continue;
        }
        Collider* gone = nullptr;
        ShapeId stayingId;
        for (const auto& [id, c] : removed) {
            if (id == e.a) {
                gone = c;
                stayingId = e.b;
            } else if (id == e.b) {
                gone = c;
                stayingId = e.a;
            }
        }
        Collider* staying = physics.Owner(stayingId);
        if (!gone || !staying) continue;
        // A local record, as collisionA and collisionB may be in use by the delivery that led
        // here. It carries no points, and only the collider that stays is told.
        Collision c;
        Send(ContactPhase::End, e.trigger, *staying, *gone, e.trigger ? nullptr : &c);
    }
}

// Must pick the same receivers as Send, or events would be dropped that a component wants.
bool PhysicsSystem::Wanted(ContactPhase phase, bool trigger, Collider& self) {
    const unsigned bit = ContactDispatch::Bit(trigger, int(phase));
    GameObject* receivers[2] = {&self.gameObject(), self.body ? &self.body->gameObject() : nullptr};
    if (receivers[1] == receivers[0]) receivers[1] = nullptr;  // a collider on its body's own object
    for (GameObject* o : receivers)
        if (o && o->activeInHierarchy() && (o->ContactCallbacksTaken() & bit)) return true;
    return false;
}

void PhysicsSystem::Send(ContactPhase phase, bool trigger, Collider& self, Collider& other, Collision* given) {
    // Filled in where it lies: each side's record is sent to that side alone.
    Collision empty;
    Collision& collision = given ? *given : empty;
    if (!trigger) {
        collision.collider = &other;
        collision.rigidbody = other.body;
        // Names the body's object if there is one. For a removed collider the body was already
        // cleared, so its own object is given and rigidbody is null.
        collision.gameObject = other.body ? &other.body->gameObject() : &other.gameObject();
        collision.thisCollider = &self;
    }
    static const char* const names[2][3] = {{"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"},
                                            {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"}};
    // The phase is used as an index, so ContactPhase must keep the order begin, stay, end.
    const char* name = names[trigger ? 1 : 0][int(phase)];
    const unsigned bit = ContactDispatch::Bit(trigger, int(phase));
    GameObject* receivers[2] = {&self.gameObject(), self.body ? &self.body->gameObject() : nullptr};
    if (receivers[1] == receivers[0]) receivers[1] = nullptr;
    const Ref<Collider> otherRef(&other);
    for (GameObject* o : receivers) {
        if (!o) continue;
        const Ref<GameObject> alive(o);
        // Callbacks may destroy the object, deactivate it or change its components, so all of this
        // is tested again before each one. The Ref comes first, since the object may be touched
        // only while it is alive.
        for (size_t i = 0; alive && o->activeInHierarchy() && i < o->components().size(); ++i) {
            Behaviour* b = ContactDispatch::AsBehaviour(*o->components()[i]);
            // An earlier callback may have destroyed the other collider; the remaining components
            // are then not called.
            if (!b || !otherRef || !ContactDispatch::Wants(*b, bit)) continue;
            engine.Guard(o, name, [&] {
                if (trigger) {
                    if (phase == ContactPhase::Begin) ContactDispatch::TriggerEnter(*b, other);
                    else if (phase == ContactPhase::Stay) ContactDispatch::TriggerStay(*b, other);
                    else ContactDispatch::TriggerExit(*b, other);
                } else {
                    if (phase == ContactPhase::Begin) ContactDispatch::CollisionEnter(*b, collision);
                    else if (phase == ContactPhase::Stay) ContactDispatch::CollisionStay(*b, collision);
                    else ContactDispatch::CollisionExit(*b, collision);
                }
            });
        }
    }
}

}  // namespace rt
