// The physics layer's bodies and shapes: their settings, poses, velocities,
// forces and the explosion impulse, and adding, moving and removing shapes.
//
// [SECTION] Bodies
// [SECTION] Shapes
#include <algorithm>
#include <cassert>
#include <cmath>
#include <stdexcept>

#include "platform/runtime/physics/PhysicsWorld.h"
#include "platform/runtime/physics/PhysicsWorldState.h"

namespace rt {

namespace {

// Teleports farther or turning more than this drop the body's cached contacts.
constexpr float kJump = 0.25f;
constexpr float kJumpTurn = 0.9990482f;  // cos(5°/2): a quaternion dot product

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Bodies
// ---------------------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
    uint32_t slot;
    if (!s->freeBodies.empty()) {
        slot = s->freeBodies.back();
        s->freeBodies.pop_back();
    } else {
        slot = uint32_t(s->bodies.size());
        s->bodies.push_back(nullptr);
    }
    // A reused slot still holds the record of its dead body, so the new generation is one higher
    // and ids kept from the old body no longer equal the new one. After generation 3 comes 4; a
    // fresh slot starts at 1.
    const uint32_t generation = s->bodies[slot] ? s->bodies[slot]->generation + 1 : 1;
    s->bodies[slot] = std::make_unique<BodyRecord>();
    BodyRecord& b = *s->bodies[slot];
    b.generation = generation;
    b.alive = true;
    b.slot = slot;
    b.def = def;
    b.def.rotation = glm::normalize(def.rotation);
    // The tags hold the record's address. It stays put when `bodies` grows, because each record is
    // its own heap allocation.
    b.rigidTag = {&b, false};
    b.sensorTag = {&b, true};
    s->RebuildBody(b);
    ++s->liveBodies;
    return {slot, generation};
}

// A stale id is ignored. Pairs are ended first, while the shape records still stand, and the
// Bullet objects leave the world before they are freed.
void PhysicsWorld::DestroyBody(BodyId id, std::vector<ContactEvent>* ended) {
    BodyRecord* b = s->Body(id);
    if (!b) return;
    std::vector<uint32_t> slots;
    for (ShapeId sh : b->shapes) slots.push_back(sh.slot);
    s->EndPairsOf(slots, ended);
    s->RemoveFromWorld(*b);
    for (uint32_t slot : slots) {
        ShapeRecord& sr = s->shapes[slot];
        // The generation stays in the record; AddShape raises it when the slot is used again.
        sr.alive = false;
        sr.shape.reset();
        s->freeShapes.push_back(slot);
    }
    b->alive = false;
    // The Bullet body goes before its motion state, to which it holds only a raw pointer.
    b->rigid.reset();
    b->sensor.reset();
    b->compound.reset();
    b->sensorCompound.reset();
    b->motion.reset();
    s->freeBodies.push_back(id.slot);
    --s->liveBodies;
}

bool PhysicsWorld::IsValid(BodyId id) const { return s->Body(id) != nullptr; }
int PhysicsWorld::BodyCount() const { return s->liveBodies; }
Rigidbody* PhysicsWorld::Owner(BodyId id) const {
    const BodyRecord* b = s->Body(id);
    return b ? b->def.owner : nullptr;
}
BodyKind PhysicsWorld::Kind(BodyId id) const { return s->BodyOrDie(id, "Kind").def.kind; }
btRigidBody* PhysicsWorld::BulletBody(BodyId id) const {
    const BodyRecord* b = s->Body(id);
    return b ? b->rigid.get() : nullptr;
}
// An object without a tag, or one whose body is dead, gives an empty id.
BodyId PhysicsWorld::BodyOfObject(const btCollisionObject* object) const {
    const ObjectTag* t = TagOf(object);
    if (!t || !t->body || !t->body->alive) return {};
    return {t->body->slot, t->body->generation};
}

void PhysicsWorld::SetKind(BodyId id, BodyKind kind) {
    BodyRecord& b = s->BodyOrDie(id, "SetKind");
    if (b.def.kind == kind) return;
    const btTransform t = b.rigid->getWorldTransform();
    b.def.kind = kind;
    // A body that stops being dynamic loses its motion, so no old velocity is carried into the new
    // kind.
    if (kind != BodyKind::Dynamic) {
        b.rigid->setLinearVelocity(btVector3(0, 0, 0));
        b.rigid->setAngularVelocity(btVector3(0, 0, 0));
    }
    // Motion state and interpolation transform are brought to the current pose, so the rebuild
    // finds all of them in agreement.
    if (b.motion) b.motion->setWorldTransform(t);
    b.rigid->setInterpolationWorldTransform(t);
    s->RebuildBody(b);
}

// The mass kept in the def is also the factor that Push uses for the mass-free force modes.
void PhysicsWorld::SetMass(BodyId id, float mass) {
    BodyRecord& b = s->BodyOrDie(id, "SetMass");
    b.def.mass = mass;
    s->ApplyMassAndFlags(b);
}
float PhysicsWorld::Mass(BodyId id) const { return s->BodyOrDie(id, "Mass").def.mass; }

void PhysicsWorld::SetDrag(BodyId id, float drag, float angularDrag) {
    BodyRecord& b = s->BodyOrDie(id, "SetDrag");
    b.def.drag = drag;
    b.def.angularDrag = angularDrag;
    s->ApplyMassAndFlags(b);
}

void PhysicsWorld::SetUseGravity(BodyId id, bool on) {
    BodyRecord& b = s->BodyOrDie(id, "SetUseGravity");
    b.def.useGravity = on;
    s->ApplyMassAndFlags(b);
    // A sleeping body would not react to the change: one that hangs still without gravity has to
    // wake to start falling.
    b.rigid->activate(true);
}

void PhysicsWorld::SetFreeze(BodyId id, unsigned positionAxes, unsigned rotationAxes) {
    BodyRecord& b = s->BodyOrDie(id, "SetFreeze");
    b.def.freezePosition.bits = positionAxes;
    b.def.freezeRotation.bits = rotationAxes;
    s->ApplyMassAndFlags(b);
    // A frozen axis also stops what is already moving along it.
    btVector3 v = b.rigid->getLinearVelocity(), w = b.rigid->getAngularVelocity();
    // Bit 0 is x, bit 1 is y and bit 2 is z. A positionAxes of 5 clears v[0] and v[2] and leaves
    // v[1] alone.
    for (int i = 0; i < 3; ++i) {
        if (positionAxes & (1u << i)) v[i] = 0;
        if (rotationAxes & (1u << i)) w[i] = 0;
    }
    b.rigid->setLinearVelocity(v);
    b.rigid->setAngularVelocity(w);
}

void PhysicsWorld::SetCenterOfMass(BodyId id, Vec3 local) {
    BodyRecord& b = s->BodyOrDie(id, "SetCenterOfMass");
    // Bullet's transform sits at the centre of mass, so the body's own frame is read before the
    // offset changes. The object then stays where it is and only Bullet's transform moves: a frame
    // at the origin, unturned, with local (0, 1, 0) puts it at (0, 1, 0).
    const btTransform frame = s->BodyFrame(b);
    b.def.centerOfMass = local;
    const btTransform com = frame * btTransform(btQuaternion::getIdentity(), ToBt(local));
    b.rigid->setWorldTransform(com);
    b.rigid->setInterpolationWorldTransform(com);
    if (b.motion) b.motion->setWorldTransform(com);
    s->RebuildBody(b);
}

// Position and Rotation give the body's own frame; WorldCenterOfMass gives the point Bullet moves.
Vec3 PhysicsWorld::Position(BodyId id) const {
    return FromBt(s->BodyFrame(s->BodyOrDie(id, "Position")).getOrigin());
}
Quat PhysicsWorld::Rotation(BodyId id) const {
    return FromBt(s->BodyFrame(s->BodyOrDie(id, "Rotation")).getRotation());
}

void PhysicsWorld::Teleport(BodyId id, Vec3 position, Quat rotation) {
    BodyRecord& b = s->BodyOrDie(id, "Teleport");
    // A jump drops the body's cached contacts: Bullet keeps a stale point that a
    // move along its normal carried right through the other shape.
    const btTransform before = s->BodyFrame(b);
    // Either test is enough. A move of 0.3 counts, as 0.09 exceeds 0.0625, and so does a turn of
    // more than 5 degrees. The absolute value is needed because q and -q are the same rotation.
    const bool jump = (before.getOrigin() - ToBt(position)).length2() > kJump * kJump ||
                      std::abs(glm::dot(FromBt(before.getRotation()), glm::normalize(rotation))) < kJumpTurn;
    if (jump) {
        btOverlappingPairCache* cache = s->world->getPairCache();
        // Pairs are found by the broadphase handle, which an object has only while it is in the
        // world.
        if (b.rigidInWorld) cache->cleanProxyFromPairs(b.rigid->getBroadphaseHandle(), s->dispatcher.get());
        if (b.sensorInWorld) cache->cleanProxyFromPairs(b.sensor->getBroadphaseHandle(), s->dispatcher.get());
    }
    b.def.position = position;
    b.def.rotation = glm::normalize(rotation);
    const btTransform com = s->CenterOfMassFrame(b);
    // All the transforms Bullet reads must get the new pose. For a kinematic body the next step
    // takes the pose from the motion state, so an old one left there would pull it back.
    b.rigid->setWorldTransform(com);
    b.rigid->setInterpolationWorldTransform(com);
    if (b.motion) b.motion->setWorldTransform(com);
    // The sensor is placed by the body's frame, without the centre of mass offset the rigid body
    // has.
    if (b.sensor) b.sensor->setWorldTransform(s->BodyFrame(b));
    if (b.rigidInWorld) {
        // A dynamic body's box is only marked stale here, so several teleports in a row cost one
        // broadphase update in RefreshBounds. Other kinds, and the sensor, are updated at once.
        if (b.def.kind == BodyKind::Dynamic) s->DeferBounds(b);
        else s->world->updateSingleAabb(b.rigid.get());
    }
    if (b.sensorInWorld) s->world->updateSingleAabb(b.sensor.get());
    if (b.def.kind != BodyKind::Static) b.rigid->activate(true);
}

void PhysicsWorldState::DeferBounds(BodyRecord& b) {
    // The flag stops a second teleport from queuing the body again.
    if (b.staleBounds) return;
    b.staleBounds = true;
    staleBounds.push_back(b.slot);
}

// Updates the waiting boxes of bodies whose collision group meets the mask, and compacts the list
// in place as it goes. With slots 4, 7 and 9 waiting and only 7 out of reach, 7 moves to the front
// and the list shrinks to one entry. `kept` never passes the read position, so no unread entry is
// overwritten.
void PhysicsWorldState::RefreshBounds(unsigned layerMask) {
    size_t kept = 0;
    for (uint32_t slot : staleBounds) {
        BodyRecord* b = slot < bodies.size() ? bodies[slot].get() : nullptr;
        // A slot can outlast the body that queued it, so the record now in it is judged by its own
        // flag.
        if (!b || !b->staleBounds) continue;
        if (!b->alive || !b->rigidInWorld) {
            // Outside the world there is no broadphase box to update. Clearing the flag lets a
            // later teleport queue the body again.
            b->staleBounds = false;
            continue;
        }
        const btBroadphaseProxy* proxy = b->rigid->getBroadphaseHandle();
        // A group of 8 and a mask of 3 share no bit, so that body keeps waiting for a query that
        // can reach it.
        if (proxy && (unsigned(proxy->m_collisionFilterGroup) & layerMask) == 0) {
            staleBounds[kept++] = slot;  // out of this query's reach
            continue;
        }
        b->staleBounds = false;
        world->updateSingleAabb(b->rigid.get());
    }
    staleBounds.resize(kept);
}

// Teleport sets a pose at once; here a kinematic body only gets a target. Bodies of the other
// kinds have no such move and are teleported.
void PhysicsWorld::MoveKinematic(BodyId id, Vec3 position, Quat rotation) {
    BodyRecord& b = s->BodyOrDie(id, "MoveKinematic");
    if (b.def.kind != BodyKind::Kinematic) {
        Teleport(id, position, rotation);
        return;
    }
    b.def.position = position;
    b.def.rotation = glm::normalize(rotation);
    // Bullet reads the motion state at the next step and works out the body's velocity from the
    // distance covered, which is how it pushes what it touches.
    if (b.motion) b.motion->setWorldTransform(s->CenterOfMassFrame(b));
}

Vec3 PhysicsWorld::Velocity(BodyId id) const { return FromBt(s->BodyOrDie(id, "Velocity").rigid->getLinearVelocity()); }
void PhysicsWorld::SetVelocity(BodyId id, Vec3 v) {
    BodyRecord& b = s->BodyOrDie(id, "SetVelocity");
    if (b.def.kind != BodyKind::Dynamic) return;
    // The linear factor takes out blocked axes: a factor of (1, 0, 1) turns (3, 2, 0) into (3, 0,
    // 0).
    b.rigid->setLinearVelocity(ToBt(v) * b.rigid->getLinearFactor());
    // Setting a zero velocity does not wake a sleeping body.
    if (glm::dot(v, v) > 0) b.rigid->activate(true);
}
Vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    return FromBt(s->BodyOrDie(id, "AngularVelocity").rigid->getAngularVelocity());
}
// Follows the rules of SetVelocity, with the angular factor in place of the linear one.
void PhysicsWorld::SetAngularVelocity(BodyId id, Vec3 w) {
    BodyRecord& b = s->BodyOrDie(id, "SetAngularVelocity");
    if (b.def.kind != BodyKind::Dynamic) return;
    b.rigid->setAngularVelocity(ToBt(w) * b.rigid->getAngularFactor());
    if (glm::dot(w, w) > 0) b.rigid->activate(true);
}
Vec3 PhysicsWorld::PointVelocity(BodyId id, Vec3 worldPoint) const {
    const btRigidBody& r = *s->BodyOrDie(id, "PointVelocity").rigid;
    // Bullet wants the offset from the centre of mass, in world axes, and returns v + w × r. With
    // v (1, 0, 0), w (0, 0, 2) and an offset of (1, 0, 0), the point moves at (1, 2, 0).
    return FromBt(r.getVelocityInLocalPoint(ToBt(worldPoint) - r.getCenterOfMassPosition()));
}
Vec3 PhysicsWorld::WorldCenterOfMass(BodyId id) const {
    return FromBt(s->BodyOrDie(id, "WorldCenterOfMass").rigid->getCenterOfMassPosition());
}

namespace {
// Forces last one step; impulses act at once. Modes without mass scale by it.
void Push(btRigidBody& r, const btVector3& v, const btVector3* relPos, ForceMode mode, float mass) {
    // A null relPos pushes through the centre of mass and adds no spin. Multiplying by the mass
    // cancels Bullet's division by it: a VelocityChange of 5 on a mass of 2 is an impulse of 10,
    // which adds a speed of 5.
    switch (mode) {
        case ForceMode::Force:
            relPos ? r.applyForce(v, *relPos) : r.applyCentralForce(v);
            break;
        case ForceMode::Acceleration:
            relPos ? r.applyForce(v * mass, *relPos) : r.applyCentralForce(v * mass);
            break;
        case ForceMode::Impulse:
            relPos ? r.applyImpulse(v, *relPos) : r.applyCentralImpulse(v);
            break;
        case ForceMode::VelocityChange:
            relPos ? r.applyImpulse(v * mass, *relPos) : r.applyCentralImpulse(v * mass);
            break;
    }
    // Bullet does not wake a sleeping body when a force is applied, so it is done here.
    r.activate(true);
}
}  // namespace

void PhysicsWorld::AddForce(BodyId id, Vec3 force, ForceMode mode) {
    BodyRecord& b = s->BodyOrDie(id, "AddForce");
    if (b.def.kind != BodyKind::Dynamic) return;
    Push(*b.rigid, ToBt(force), nullptr, mode, b.def.mass);
}

void PhysicsWorld::AddForceAtPosition(BodyId id, Vec3 force, Vec3 worldPoint, ForceMode mode) {
    BodyRecord& b = s->BodyOrDie(id, "AddForceAtPosition");
    if (b.def.kind != BodyKind::Dynamic) return;
    // Push takes an offset, not a point: world point (2, 1, 0) with the centre of mass at (2, 0,
    // 0) gives (0, 1, 0).
    const btVector3 rel = ToBt(worldPoint) - b.rigid->getCenterOfMassPosition();
    Push(*b.rigid, ToBt(force), &rel, mode, b.def.mass);
}

void PhysicsWorld::AddTorque(BodyId id, Vec3 torque, ForceMode mode) {
    BodyRecord& b = s->BodyOrDie(id, "AddTorque");
    if (b.def.kind != BodyKind::Dynamic) return;
    btRigidBody& r = *b.rigid;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: r.applyTorque(t); break;
        case ForceMode::Impulse: r.applyTorqueImpulse(t); break;
        // Mass-free modes act as an angular acceleration or velocity change.
        case ForceMode::Acceleration:
            // Inverting the inverse tensor gives the inertia in world axes. Bullet divides the
            // torque by it again during the step, which leaves `t` as the angular acceleration.
            r.applyTorque(r.getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::VelocityChange:
            // setAngularVelocity does not apply the angular factor itself, so it is multiplied in
            // to keep blocked axes still.
            r.setAngularVelocity(r.getAngularVelocity() + t * r.getAngularFactor());
            break;
    }
    r.activate(true);
}

void PhysicsWorld::AddExplosion(BodyId id, float strength, Vec3 centre, float radius, float upwardsModifier,
                                ForceMode mode) {
    BodyRecord& b = s->BodyOrDie(id, "AddExplosion");
    if (b.def.kind != BodyKind::Dynamic) return;
    const Vec3 com = FromBt(b.rigid->getCenterOfMassPosition());
    bool any = false;
    const Bounds bounds = s->SolidBounds(b, &any);
    // Distance is measured to the nearest point of the solid shapes' box, so a large body is hit
    // by its near side. A body with triggers only, or no shapes, is measured from its centre of
    // mass.
    const Vec3 nearest = any ? bounds.ClosestPoint(centre) : com;
    const float distance = glm::length(nearest - centre);
    float falloff = 1;
    // Strength falls off linearly: radius 10 and distance 4 give 0.6, and the edge gives 0. A
    // radius of zero or less means full strength at any distance.
    if (radius > 0) {
        if (distance > radius) return;
        falloff = 1 - distance / radius;
    }
    // Lowering the source tilts the push upwards without changing the falloff, which used the real
    // centre. With a modifier of 1, a body 1 unit to the side at the same height is pushed up as
    // much as sideways.
    const Vec3 from = centre - math::Up * upwardsModifier;
    Vec3 dir = com - from;
    const float len = glm::length(dir);
    // With the centre of mass right on the source there is no direction to normalise, so the push
    // goes straight up.
    dir = len > 1e-6f ? dir / len : math::Up;
    Push(*b.rigid, ToBt(dir * (strength * falloff)), nullptr, mode, b.def.mass);
}

void PhysicsWorld::Sleep(BodyId id) {
    BodyRecord& b = s->BodyOrDie(id, "Sleep");
    // A body set to never sleep ignores the request, as do static and kinematic ones.
    if (b.def.kind != BodyKind::Dynamic || b.neverSleep) return;
    // Clearing the velocities keeps the body from resuming its old motion when it wakes.
    b.rigid->setLinearVelocity(btVector3(0, 0, 0));
    b.rigid->setAngularVelocity(btVector3(0, 0, 0));
    b.rigid->forceActivationState(ISLAND_SLEEPING);
}
void PhysicsWorld::WakeUp(BodyId id) {
    BodyRecord& b = s->BodyOrDie(id, "WakeUp");
    if (b.def.kind == BodyKind::Dynamic) b.rigid->activate(true);
}
bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodyRecord& b = s->BodyOrDie(id, "IsSleeping");
    // Static and kinematic bodies are never reported as sleeping.
    return b.def.kind == BodyKind::Dynamic && b.rigid->getActivationState() == ISLAND_SLEEPING;
}
void PhysicsWorld::SetNeverSleep(BodyId id, bool on) {
    BodyRecord& b = s->BodyOrDie(id, "SetNeverSleep");
    b.neverSleep = on;
    s->ApplyMassAndFlags(b);
    if (on) b.rigid->activate(true);
}

// Joins the world boxes of the body's shapes, triggers left out. When `any` comes back false the
// box is just the default one and means nothing.
Bounds PhysicsWorldState::SolidBounds(const BodyRecord& b, bool* any) const {
    Bounds out;
    *any = false;
    const btTransform frame = BodyFrame(b);
    for (ShapeId id : b.shapes) {
        const ShapeRecord& sr = shapes[id.slot];
        if (sr.def.isTrigger) continue;
        btVector3 lo, hi;
        sr.shape->getAabb(frame * ShapeFrame(sr.def), lo, hi);
        const Bounds one = Bounds::FromMinMax(FromBt(lo), FromBt(hi));
        // The first box replaces the default instead of joining it; otherwise the default box
        // would stretch the result.
        if (*any) out.Encapsulate(one);
        else out = one;
        *any = true;
    }
    return out;
}

// ---------------------------------------------------------------------------
// [SECTION] Shapes
// ---------------------------------------------------------------------------

ShapeId PhysicsWorld::AddShape(BodyId body, const ShapeDef& def) {
    BodyRecord& b = s->BodyOrDie(body, "AddShape");
    assert(def.layer >= 0 && def.layer < 32);
    uint32_t slot;
    if (!s->freeShapes.empty()) {
        slot = s->freeShapes.back();
        s->freeShapes.pop_back();
    } else {
        slot = uint32_t(s->shapes.size());
        s->shapes.emplace_back();
    }
    // The reference is taken after the vector has grown, since emplace_back can move the records.
    ShapeRecord& sr = s->shapes[slot];
    // The count survives in the record between uses, so each reuse of a slot gives an id that
    // differs from the earlier ones.
    sr.generation += 1;
    sr.alive = true;
    sr.body = body;
    sr.def = def;
    // A layer of 40 stops a debug build at the assert above; with asserts off it becomes 31.
    sr.def.layer = std::clamp(def.layer, 0, 31);
    sr.def.localRotation = glm::normalize(def.localRotation);
    sr.shape = MakeShape(sr.def);
    sr.shape->setUserIndex(sr.def.layer);
    sr.shape->setUserPointer(&s->layerMasks);
    const ShapeId id{slot, sr.generation};
    // The body lists the shape before the rebuild, so that the rebuild takes it in.
    b.shapes.push_back(id);
    s->RebuildBody(b);
    return id;
}

// An id that is no longer valid is ignored, so removing a shape twice does nothing the second
// time. The pairs are ended while the shape still counts as alive.
void PhysicsWorld::RemoveShape(ShapeId id, std::vector<ContactEvent>* ended) {
    ShapeRecord* sr = s->Shape(id);
    if (!sr) return;
    s->EndPairsOf({id.slot}, ended);
    BodyRecord& b = *s->Body(sr->body);
    std::erase(b.shapes, id);
    sr->alive = false;
    s->RebuildBody(b);  // detaches the Bullet shape before it is freed
    sr->shape.reset();
    s->freeShapes.push_back(id.slot);
}

bool PhysicsWorld::IsValid(ShapeId id) const { return s->Shape(id) != nullptr; }
BodyId PhysicsWorld::BodyOf(ShapeId id) const {
    const ShapeRecord* sr = s->Shape(id);
    return sr ? sr->body : BodyId{};
}
Collider* PhysicsWorld::Owner(ShapeId id) const {
    const ShapeRecord* sr = s->Shape(id);
    return sr ? sr->def.owner : nullptr;
}
bool PhysicsWorld::IsTrigger(ShapeId id) const {
    const ShapeRecord* sr = s->Shape(id);
    return sr && sr->def.isTrigger;
}
// A stale id gives 0, which is also a real layer; IsValid tells the two apart.
int PhysicsWorld::Layer(ShapeId id) const {
    const ShapeRecord* sr = s->Shape(id);
    return sr ? sr->def.layer : 0;
}

void PhysicsWorld::SetLayer(ShapeId id, int layer) {
    ShapeRecord* sr = s->Shape(id);
    assert(sr && "stale ShapeId");
    if (!sr || sr->def.layer == layer) return;
    sr->def.layer = std::clamp(layer, 0, 31);
    sr->shape->setUserIndex(sr->def.layer);
    BodyRecord& b = *s->Body(sr->body);
    // Bullet fixes an object's collision group and mask when it is added, so the body has to leave
    // and rejoin the world for a new layer to count.
    s->RemoveFromWorld(b);
    s->AddToWorld(b);
}

void PhysicsWorld::SetPlacement(ShapeId id, Vec3 localPosition, Quat localRotation, Vec3 scale) {
    ShapeRecord* sr = s->Shape(id);
    assert(sr && "stale ShapeId");
    if (!sr) return;
    // Scale is built into the Bullet shape, so a new shape is made only when some axis changes by
    // more than 1e-6. Position and rotation need just the rebuild below.
    const bool rescale = glm::any(glm::greaterThan(glm::abs(scale - sr->def.scale), Vec3(1e-6f)));
    sr->def.localPosition = localPosition;
    sr->def.localRotation = glm::normalize(localRotation);
    sr->def.scale = scale;
    if (rescale) {
        sr->shape = MakeShape(sr->def);
        // A new Bullet shape carries neither the layer nor the masks, so both are set again as in
        // AddShape.
        sr->shape->setUserIndex(sr->def.layer);
        sr->shape->setUserPointer(&s->layerMasks);
    }
    s->RebuildBody(*s->Body(sr->body));
}

Bounds PhysicsWorld::ShapeBounds(ShapeId id) const {
    const ShapeRecord* sr = s->Shape(id);
    if (!sr) return {};
    const BodyRecord& b = *s->Body(sr->body);
    btVector3 lo, hi;
    // Worked out from the body's current frame and not from the broadphase, so a box still waiting
    // in `staleBounds` does not affect the answer.
    sr->shape->getAabb(s->BodyFrame(b) * ShapeFrame(sr->def), lo, hi);
    return Bounds::FromMinMax(FromBt(lo), FromBt(hi));
}

// The reference is to the body's own list: adding or removing a shape while walking it invalidates
// the iterators.
const std::vector<ShapeId>& PhysicsWorld::Shapes(BodyId id) const { return s->BodyOrDie(id, "Shapes").shapes; }

}  // namespace rt
