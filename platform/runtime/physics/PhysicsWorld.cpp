// The physics layer on Bullet: body and shape records, their Bullet objects, and
// the world's settings. Contact collection and queries are in PhysicsContacts.cpp.
//
// [SECTION] Filters
// [SECTION] Records
// [SECTION] Building a body's Bullet objects
// [SECTION] World
// [SECTION] Bodies
// [SECTION] Shapes
#include "platform/runtime/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/runtime/physics/PhysicsWorldState.h"

namespace rt {

namespace {

// The largest collision margin of boxes.
constexpr float kMaxMargin = 0.04f;
// Teleports farther or turning more than this drop the body's cached contacts.
constexpr float kJump = 0.25f;
constexpr float kJumpTurn = 0.9990482f;  // cos(5°/2): a quaternion dot product

const ObjectTag* TagOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
}

// ---------------------------------------------------------------------------
// [SECTION] Filters
// ---------------------------------------------------------------------------

// Shapes carry their layer in the user index and the world's matrix in the user
// pointer, so shapes of one compound can sit on different layers.
bool ShapesMeet(const btCollisionShape* s0, const btCollisionShape* s1) {
    const int l0 = s0->getUserIndex(), l1 = s1->getUserIndex();
    if (l0 < 0 || l1 < 0) return true;  // a compound itself, or a query shape
    const auto* masks = static_cast<const std::array<unsigned, 32>*>(s0->getUserPointer());
    return !masks || ((*masks)[l0] >> l1) & 1u;
}

struct InstallShapeFilter {
    InstallShapeFilter() {
        gCompoundChildShapePairCallback = &ShapesMeet;
        gCompoundCompoundChildShapePairCallback = &ShapesMeet;
    }
};

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    const ObjectTag* t0 = TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjectTag* t1 = TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!t0 || !t1) return true;
    if (t0->body == t1->body) return false;
    if (t0->sensor && t1->sensor) return false;
    const BodyKind k0 = t0->body->def.kind, k1 = t1->body->def.kind;
    if (t0->sensor || t1->sensor) return k0 != BodyKind::Static || k1 != BodyKind::Static;
    return k0 == BodyKind::Dynamic || k1 == BodyKind::Dynamic;
}

// ---------------------------------------------------------------------------
// [SECTION] Records
// ---------------------------------------------------------------------------

BodyRecord* PhysicsWorldState::Body(BodyId id) const {
    if (!id || id.slot >= bodies.size()) return nullptr;
    BodyRecord* b = bodies[id.slot].get();
    return b && b->alive && b->generation == id.generation ? b : nullptr;
}

BodyRecord& PhysicsWorldState::BodyOrDie(BodyId id, const char* what) const {
    BodyRecord* b = Body(id);
    if (!b) {
        assert(false && "stale or empty BodyId");
        throw std::logic_error(std::string("PhysicsWorld::") + what + ": the body handle is stale or empty");
    }
    return *b;
}

ShapeRecord* PhysicsWorldState::Shape(ShapeId id) {
    if (!id || id.slot >= shapes.size()) return nullptr;
    ShapeRecord& s = shapes[id.slot];
    return s.alive && s.generation == id.generation ? &s : nullptr;
}
const ShapeRecord* PhysicsWorldState::Shape(ShapeId id) const {
    return const_cast<PhysicsWorldState*>(this)->Shape(id);
}

ShapeId PhysicsWorldState::ShapeAt(const ObjectTag& tag, int childIndex) const {
    const BodyRecord& b = *tag.body;
    const int direct = tag.sensor ? b.directTrigger : b.directSolid;
    const auto& children = tag.sensor ? b.triggerChildren : b.solidChildren;
    uint32_t slot;
    if (direct >= 0) slot = uint32_t(direct);
    else if (childIndex >= 0 && size_t(childIndex) < children.size()) slot = children[size_t(childIndex)];
    else if (children.size() == 1) slot = children[0];
    else return {};
    return {slot, shapes[slot].generation};
}

// ---------------------------------------------------------------------------
// [SECTION] Building a body's Bullet objects
// ---------------------------------------------------------------------------

namespace {

float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDef& d) {
    const Vec3 sc = glm::abs(d.scale);
    switch (d.kind) {
        case ShapeKind::Box: {
            const Vec3 half = glm::max(glm::abs(d.size) * sc * 0.5f, Vec3(0.001f));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            box->setMargin(std::min(kMaxMargin, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
            return box;
        }
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(std::max(0.001f, d.radius * std::max(sc.x, std::max(sc.y, sc.z))));
        case ShapeKind::Capsule: {
            const int axis = std::clamp(d.direction, 0, 2);
            const float across = axis == 0 ? MaxAbs(sc.y, sc.z) : axis == 1 ? MaxAbs(sc.x, sc.z) : MaxAbs(sc.x, sc.y);
            const float r = std::max(0.001f, d.radius * across);
            const float h = std::max(0.0f, d.height * sc[axis] - 2 * r);  // the cylinder between the caps
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case ShapeKind::Convex: {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vec3& p : d.points) hull->addPoint(ToBt(p * d.scale), false);
            if (d.points.empty()) hull->addPoint(btVector3(0, 0, 0), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.01f);
            return hull;
        }
    }
    return nullptr;
}

// The shape's frame relative to the body's frame: its object's placement, then
// the collider's centre in that object's scaled space.
btTransform ShapeFrame(const ShapeDef& d) {
    const Vec3 centre = d.kind == ShapeKind::Convex ? Vec3(0) : d.center * d.scale;
    return ToBt(d.localPosition + d.localRotation * centre, d.localRotation);
}

bool IsIdentity(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return t.getOrigin().length2() < 1e-12f && std::abs(std::abs(q.w()) - 1) < 1e-6f;
}

}  // namespace

btTransform PhysicsWorldState::CenterOfMassFrame(const BodyRecord& b) const {
    return ToBt(b.def.position, b.def.rotation) * btTransform(btQuaternion::getIdentity(), ToBt(b.def.centerOfMass));
}

btTransform PhysicsWorldState::BodyFrame(const BodyRecord& b) const {
    if (!b.rigid) return ToBt(b.def.position, b.def.rotation);
    return b.rigid->getWorldTransform() *
           btTransform(btQuaternion::getIdentity(), ToBt(-b.def.centerOfMass));
}

unsigned PhysicsWorldState::GroupOf(const BodyRecord& b, bool sensor) const {
    unsigned g = 0;
    for (ShapeId id : b.shapes) {
        const ShapeRecord& s = shapes[id.slot];
        if (s.def.isTrigger == sensor) g |= 1u << s.def.layer;
    }
    return g;
}

unsigned PhysicsWorldState::MaskOf(const BodyRecord& b, bool sensor) const {
    unsigned m = 0;
    for (ShapeId id : b.shapes) {
        const ShapeRecord& s = shapes[id.slot];
        if (s.def.isTrigger == sensor) m |= layerMasks[size_t(s.def.layer)];
    }
    return m;
}

void PhysicsWorldState::RemoveFromWorld(BodyRecord& b) {
    if (b.rigidInWorld) world->removeRigidBody(b.rigid.get());
    if (b.sensorInWorld) world->removeCollisionObject(b.sensor.get());
    b.rigidInWorld = b.sensorInWorld = false;
}

void PhysicsWorldState::AddToWorld(BodyRecord& b) {
    const bool hasSolid = b.directSolid >= 0 || !b.solidChildren.empty();
    if (hasSolid || b.def.kind != BodyKind::Static) {
        const unsigned group = hasSolid ? GroupOf(b, false) : 0;
        const unsigned mask = hasSolid ? MaskOf(b, false) : 0;
        world->addRigidBody(b.rigid.get(), int(group), int(mask));
        b.rigidInWorld = true;
    }
    if (b.sensor) {
        b.sensor->setWorldTransform(BodyFrame(b));
        world->addCollisionObject(b.sensor.get(), int(GroupOf(b, true)), int(MaskOf(b, true)));
        b.sensorInWorld = true;
    }
}

void PhysicsWorldState::ApplyMassAndFlags(BodyRecord& b) {
    btRigidBody& r = *b.rigid;
    int flags = r.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    btVector3 inertia(0, 0, 0);
    float mass = 0;
    switch (b.def.kind) {
        case BodyKind::Static: flags |= btCollisionObject::CF_STATIC_OBJECT; break;
        case BodyKind::Kinematic: flags |= btCollisionObject::CF_KINEMATIC_OBJECT; break;
        case BodyKind::Dynamic:
            mass = std::max(b.def.mass, 1e-6f);
            r.getCollisionShape()->calculateLocalInertia(mass, inertia);
            break;
    }
    r.setCollisionFlags(flags);
    r.setMassProps(mass, inertia);
    r.updateInertiaTensor();
    const float lin = 1 - std::exp(-std::max(0.0f, b.def.drag));
    const float ang = 1 - std::exp(-std::max(0.0f, b.def.angularDrag));
    r.setDamping(std::min(lin, 0.999f), std::min(ang, 0.999f));
    if (b.def.useGravity && b.def.kind == BodyKind::Dynamic) {
        r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(world->getGravity());
    } else {
        r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(btVector3(0, 0, 0));
    }
    const unsigned fp = b.def.freezePosition, fr = b.def.freezeRotation;
    r.setLinearFactor(btVector3(fp & AxisX ? 0.f : 1.f, fp & AxisY ? 0.f : 1.f, fp & AxisZ ? 0.f : 1.f));
    r.setAngularFactor(btVector3(fr & AxisX ? 0.f : 1.f, fr & AxisY ? 0.f : 1.f, fr & AxisZ ? 0.f : 1.f));
    if (b.def.kind == BodyKind::Kinematic || (b.def.kind == BodyKind::Dynamic && b.neverSleep))
        r.forceActivationState(DISABLE_DEACTIVATION);
    else if (r.getActivationState() == DISABLE_DEACTIVATION)
        r.forceActivationState(ACTIVE_TAG);
    // The first solid shape's surface stands for the body.
    for (ShapeId id : b.shapes) {
        const ShapeRecord& s = shapes[id.slot];
        if (s.def.isTrigger) continue;
        r.setFriction(s.def.friction);
        r.setRestitution(s.def.restitution);
        break;
    }
}

void PhysicsWorldState::RebuildBody(BodyRecord& b) {
    RemoveFromWorld(b);
    b.solidChildren.clear();
    b.triggerChildren.clear();
    b.directSolid = b.directTrigger = -1;
    std::vector<uint32_t> solid, trigger;
    for (ShapeId id : b.shapes) (shapes[id.slot].def.isTrigger ? trigger : solid).push_back(id.slot);

    // Solid shapes: one shape used directly when it sits at the centre of mass,
    // otherwise a compound in the centre of mass frame.
    const btTransform toCom = btTransform(btQuaternion::getIdentity(), ToBt(-b.def.centerOfMass));
    btCollisionShape* solidShape = &emptyShape;
    b.compound.reset();
    if (solid.size() == 1 && IsIdentity(toCom * ShapeFrame(shapes[solid[0]].def))) {
        b.directSolid = int(solid[0]);
        shapes[solid[0]].childIndex = -1;
        solidShape = shapes[solid[0]].shape.get();
    } else if (!solid.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, int(solid.size()));
        for (uint32_t slot : solid) {
            shapes[slot].childIndex = b.compound->getNumChildShapes();
            b.compound->addChildShape(toCom * ShapeFrame(shapes[slot].def), shapes[slot].shape.get());
            b.solidChildren.push_back(slot);
        }
        solidShape = b.compound.get();
    }

    const btTransform comFrame = b.rigid ? b.rigid->getWorldTransform() : CenterOfMassFrame(b);
    if (!b.rigid) {
        b.motion = std::make_unique<btDefaultMotionState>(comFrame);
        btRigidBody::btRigidBodyConstructionInfo info(0, b.motion.get(), solidShape);
        b.rigid = std::make_unique<btRigidBody>(info);
        b.rigid->setUserPointer(&b.rigidTag);
        b.rigid->setSleepingThresholds(0.1f, 0.1f);
        b.rigid->setLinearVelocity(ToBt(b.def.velocity));
        b.rigid->setAngularVelocity(ToBt(b.def.angularVelocity));
    } else {
        b.rigid->setCollisionShape(solidShape);
    }
    ApplyMassAndFlags(b);

    // Trigger shapes: a sensor object in the body's frame that follows the body.
    b.sensorCompound.reset();
    if (trigger.empty()) {
        b.sensor.reset();
    } else {
        if (!b.sensor) {
            b.sensor = std::make_unique<btCollisionObject>();
            b.sensor->setUserPointer(&b.sensorTag);
        }
        int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= b.def.kind == BodyKind::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
        b.sensor->setCollisionFlags(flags);
        // Awake always, so that sleeping bodies inside still report every step.
        b.sensor->forceActivationState(DISABLE_DEACTIVATION);
        if (trigger.size() == 1 && IsIdentity(ShapeFrame(shapes[trigger[0]].def))) {
            b.directTrigger = int(trigger[0]);
            shapes[trigger[0]].childIndex = -1;
            b.sensor->setCollisionShape(shapes[trigger[0]].shape.get());
        } else {
            b.sensorCompound = std::make_unique<btCompoundShape>(true, int(trigger.size()));
            for (uint32_t slot : trigger) {
                shapes[slot].childIndex = b.sensorCompound->getNumChildShapes();
                b.sensorCompound->addChildShape(ShapeFrame(shapes[slot].def), shapes[slot].shape.get());
                b.triggerChildren.push_back(slot);
            }
            b.sensor->setCollisionShape(b.sensorCompound.get());
        }
    }
    AddToWorld(b);
    if (b.def.kind == BodyKind::Dynamic) b.rigid->activate(true);
}

// ---------------------------------------------------------------------------
// [SECTION] World
// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : s(std::make_unique<PhysicsWorldState>()) {
    static InstallShapeFilter installed;
    s->layerMasks.fill(~0u);
    s->config = std::make_unique<btDefaultCollisionConfiguration>();
    s->dispatcher = std::make_unique<btCollisionDispatcher>(s->config.get());
    s->broadphase = std::make_unique<btDbvtBroadphase>();
    s->solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    s->world = std::make_unique<btDiscreteDynamicsWorld>(s->dispatcher.get(), s->broadphase.get(), s->solver.get(),
                                                         s->config.get());
    s->world->setGravity(btVector3(0, -9.81f, 0));
    s->world->getPairCache()->setOverlapFilterCallback(&s->filter);
    // Only moving objects need their boxes refreshed; moved statics refresh their own.
    s->world->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& b : s->bodies)
        if (b && b->alive) s->RemoveFromWorld(*b);
}

void PhysicsWorld::SetGravity(Vec3 g) {
    s->world->setGravity(ToBt(g));
    for (auto& b : s->bodies)
        if (b && b->alive && b->rigid && b->def.kind == BodyKind::Dynamic && b->def.useGravity) {
            b->rigid->setGravity(ToBt(g));
            b->rigid->activate(true);
        }
}
Vec3 PhysicsWorld::gravity() const { return FromBt(s->world->getGravity()); }

void PhysicsWorld::SetLayerMasks(const std::array<unsigned, 32>& masks) {
    s->layerMasks = masks;
    for (auto& b : s->bodies)
        if (b && b->alive) {
            s->RemoveFromWorld(*b);
            s->AddToWorld(*b);
        }
}
const std::array<unsigned, 32>& PhysicsWorld::layerMasks() const { return s->layerMasks; }

long long PhysicsWorld::StepCount() const { return s->stepCount; }
const std::vector<ContactEvent>& PhysicsWorld::Events() const { return s->events; }
const std::vector<ContactPoint>& PhysicsWorld::Points() const { return s->points; }
btDiscreteDynamicsWorld& PhysicsWorld::bullet() { return *s->world; }

void PhysicsWorld::Step(float dt) {
    if (dt <= 0) return;
    for (auto& bp : s->bodies) {
        if (!bp || !bp->alive) continue;
        BodyRecord& b = *bp;
        if (b.rigid) b.stepVelocity = FromBt(b.rigid->getLinearVelocity());
        if (b.sensorInWorld && b.def.kind != BodyKind::Static) b.sensor->setWorldTransform(s->BodyFrame(b));
    }
    s->world->stepSimulation(dt, 0, dt);
    ++s->stepCount;
    s->CollectContacts();
}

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
    const uint32_t generation = s->bodies[slot] ? s->bodies[slot]->generation + 1 : 1;
    s->bodies[slot] = std::make_unique<BodyRecord>();
    BodyRecord& b = *s->bodies[slot];
    b.generation = generation;
    b.alive = true;
    b.slot = slot;
    b.def = def;
    b.def.rotation = glm::normalize(def.rotation);
    b.rigidTag = {&b, false};
    b.sensorTag = {&b, true};
    s->RebuildBody(b);
    ++s->liveBodies;
    return {slot, generation};
}

void PhysicsWorld::DestroyBody(BodyId id, std::vector<ContactEvent>* ended) {
    BodyRecord* b = s->Body(id);
    if (!b) return;
    std::vector<uint32_t> slots;
    for (ShapeId sh : b->shapes) slots.push_back(sh.slot);
    s->EndPairsOf(slots, ended);
    s->RemoveFromWorld(*b);
    for (uint32_t slot : slots) {
        ShapeRecord& sr = s->shapes[slot];
        sr.alive = false;
        sr.shape.reset();
        s->freeShapes.push_back(slot);
    }
    b->alive = false;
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
    if (kind != BodyKind::Dynamic) {
        b.rigid->setLinearVelocity(btVector3(0, 0, 0));
        b.rigid->setAngularVelocity(btVector3(0, 0, 0));
    }
    b.motion->setWorldTransform(t);
    b.rigid->setInterpolationWorldTransform(t);
    s->RebuildBody(b);
}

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
    b.rigid->activate(true);
}

void PhysicsWorld::SetFreeze(BodyId id, unsigned positionAxes, unsigned rotationAxes) {
    BodyRecord& b = s->BodyOrDie(id, "SetFreeze");
    b.def.freezePosition = positionAxes;
    b.def.freezeRotation = rotationAxes;
    s->ApplyMassAndFlags(b);
    // A frozen axis also stops what is already moving along it.
    btVector3 v = b.rigid->getLinearVelocity(), w = b.rigid->getAngularVelocity();
    for (int i = 0; i < 3; ++i) {
        if (positionAxes & (1u << i)) v[i] = 0;
        if (rotationAxes & (1u << i)) w[i] = 0;
    }
    b.rigid->setLinearVelocity(v);
    b.rigid->setAngularVelocity(w);
}

void PhysicsWorld::SetCenterOfMass(BodyId id, Vec3 local) {
    BodyRecord& b = s->BodyOrDie(id, "SetCenterOfMass");
    const btTransform frame = s->BodyFrame(b);
    b.def.centerOfMass = local;
    const btTransform com = frame * btTransform(btQuaternion::getIdentity(), ToBt(local));
    b.rigid->setWorldTransform(com);
    b.rigid->setInterpolationWorldTransform(com);
    b.motion->setWorldTransform(com);
    s->RebuildBody(b);
}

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
    const bool jump = (before.getOrigin() - ToBt(position)).length2() > kJump * kJump ||
                      std::abs(glm::dot(FromBt(before.getRotation()), glm::normalize(rotation))) < kJumpTurn;
    if (jump) {
        btOverlappingPairCache* cache = s->world->getPairCache();
        if (b.rigidInWorld) cache->cleanProxyFromPairs(b.rigid->getBroadphaseHandle(), s->dispatcher.get());
        if (b.sensorInWorld) cache->cleanProxyFromPairs(b.sensor->getBroadphaseHandle(), s->dispatcher.get());
    }
    b.def.position = position;
    b.def.rotation = glm::normalize(rotation);
    const btTransform com = s->CenterOfMassFrame(b);
    b.rigid->setWorldTransform(com);
    b.rigid->setInterpolationWorldTransform(com);
    b.motion->setWorldTransform(com);
    if (b.sensor) b.sensor->setWorldTransform(s->BodyFrame(b));
    if (b.rigidInWorld) s->world->updateSingleAabb(b.rigid.get());
    if (b.sensorInWorld) s->world->updateSingleAabb(b.sensor.get());
    if (b.def.kind != BodyKind::Static) b.rigid->activate(true);
}

void PhysicsWorld::MoveKinematic(BodyId id, Vec3 position, Quat rotation) {
    BodyRecord& b = s->BodyOrDie(id, "MoveKinematic");
    if (b.def.kind != BodyKind::Kinematic) {
        Teleport(id, position, rotation);
        return;
    }
    b.def.position = position;
    b.def.rotation = glm::normalize(rotation);
    b.motion->setWorldTransform(s->CenterOfMassFrame(b));
}

Vec3 PhysicsWorld::Velocity(BodyId id) const { return FromBt(s->BodyOrDie(id, "Velocity").rigid->getLinearVelocity()); }
void PhysicsWorld::SetVelocity(BodyId id, Vec3 v) {
    BodyRecord& b = s->BodyOrDie(id, "SetVelocity");
    if (b.def.kind != BodyKind::Dynamic) return;
    b.rigid->setLinearVelocity(ToBt(v) * b.rigid->getLinearFactor());
    if (glm::dot(v, v) > 0) b.rigid->activate(true);
}
Vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    return FromBt(s->BodyOrDie(id, "AngularVelocity").rigid->getAngularVelocity());
}
void PhysicsWorld::SetAngularVelocity(BodyId id, Vec3 w) {
    BodyRecord& b = s->BodyOrDie(id, "SetAngularVelocity");
    if (b.def.kind != BodyKind::Dynamic) return;
    b.rigid->setAngularVelocity(ToBt(w) * b.rigid->getAngularFactor());
    if (glm::dot(w, w) > 0) b.rigid->activate(true);
}
Vec3 PhysicsWorld::PointVelocity(BodyId id, Vec3 worldPoint) const {
    const btRigidBody& r = *s->BodyOrDie(id, "PointVelocity").rigid;
    return FromBt(r.getVelocityInLocalPoint(ToBt(worldPoint) - r.getCenterOfMassPosition()));
}
Vec3 PhysicsWorld::WorldCenterOfMass(BodyId id) const {
    return FromBt(s->BodyOrDie(id, "WorldCenterOfMass").rigid->getCenterOfMassPosition());
}

namespace {
// Forces last one step; impulses act at once. Modes without mass scale by it.
void Push(btRigidBody& r, const btVector3& v, const btVector3* relPos, ForceMode mode, float mass) {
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
            r.applyTorque(r.getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::VelocityChange:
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
    const Vec3 nearest = any ? bounds.ClosestPoint(centre) : com;
    const float distance = glm::length(nearest - centre);
    float falloff = 1;
    if (radius > 0) {
        if (distance > radius) return;
        falloff = 1 - distance / radius;
    }
    const Vec3 from = centre - math::Up * upwardsModifier;
    Vec3 dir = com - from;
    const float len = glm::length(dir);
    dir = len > 1e-6f ? dir / len : math::Up;
    Push(*b.rigid, ToBt(dir * (strength * falloff)), nullptr, mode, b.def.mass);
}

void PhysicsWorld::Sleep(BodyId id) {
    BodyRecord& b = s->BodyOrDie(id, "Sleep");
    if (b.def.kind != BodyKind::Dynamic || b.neverSleep) return;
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
    return b.def.kind == BodyKind::Dynamic && b.rigid->getActivationState() == ISLAND_SLEEPING;
}
void PhysicsWorld::SetNeverSleep(BodyId id, bool on) {
    BodyRecord& b = s->BodyOrDie(id, "SetNeverSleep");
    b.neverSleep = on;
    s->ApplyMassAndFlags(b);
    if (on) b.rigid->activate(true);
}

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
    ShapeRecord& sr = s->shapes[slot];
    sr.generation += 1;
    sr.alive = true;
    sr.body = body;
    sr.def = def;
    sr.def.layer = std::clamp(def.layer, 0, 31);
    sr.def.localRotation = glm::normalize(def.localRotation);
    sr.shape = MakeShape(sr.def);
    sr.shape->setUserIndex(sr.def.layer);
    sr.shape->setUserPointer(&s->layerMasks);
    const ShapeId id{slot, sr.generation};
    b.shapes.push_back(id);
    s->RebuildBody(b);
    return id;
}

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
    s->RemoveFromWorld(b);
    s->AddToWorld(b);
}

void PhysicsWorld::SetPlacement(ShapeId id, Vec3 localPosition, Quat localRotation, Vec3 scale) {
    ShapeRecord* sr = s->Shape(id);
    assert(sr && "stale ShapeId");
    if (!sr) return;
    const bool rescale = glm::any(glm::greaterThan(glm::abs(scale - sr->def.scale), Vec3(1e-6f)));
    sr->def.localPosition = localPosition;
    sr->def.localRotation = glm::normalize(localRotation);
    sr->def.scale = scale;
    if (rescale) {
        sr->shape = MakeShape(sr->def);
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
    sr->shape->getAabb(s->BodyFrame(b) * ShapeFrame(sr->def), lo, hi);
    return Bounds::FromMinMax(FromBt(lo), FromBt(hi));
}

const std::vector<ShapeId>& PhysicsWorld::Shapes(BodyId id) const { return s->BodyOrDie(id, "Shapes").shapes; }

}  // namespace rt
