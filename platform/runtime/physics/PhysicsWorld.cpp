// The physics layer on Bullet: body and shape records, their Bullet objects, and
// the world's settings. Contact collection and queries are in PhysicsContacts.cpp.
//
// [SECTION] Filters
// [SECTION] Records
// [SECTION] Building a body's Bullet objects
// [SECTION] World
// (bodies and shapes: PhysicsBodies.cpp)
#include "platform/runtime/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/runtime/physics/BulletHeap.h"
#include "platform/runtime/physics/PhysicsWorldState.h"

namespace rt {

namespace {

// The largest collision margin of boxes.
constexpr float kMaxMargin = 0.04f;

// ---------------------------------------------------------------------------
// [SECTION] Filters
// ---------------------------------------------------------------------------

// Shapes carry their layer in the user index and the world's matrix in the user
// pointer, so shapes of one compound can sit on different layers.
bool ShapesMeet(const btCollisionShape* s0, const btCollisionShape* s1) {
    // Bullet's default user index is -1, so the test below 0 catches any shape that was never
    // given a layer.
    const int l0 = s0->getUserIndex(), l1 = s1->getUserIndex();
    if (l0 < 0 || l1 < 0) return true;  // a compound itself, or a query shape
    const auto* masks = static_cast<const std::array<unsigned, 32>*>(s0->getUserPointer());
    // Reads bit l1 of row l0, so layers 3 and 5 test bit 5 of row 3. The opposite row is not
    // looked at, so the answer is independent of argument order only while the matrix is
    // symmetric. Without a matrix every pair meets.
    return !masks || ((*masks)[l0] >> l1) & 1u;
}

// These hooks are Bullet globals shared by every world in the process, so one static instance made
// with the first world is enough. This is also why ShapesMeet takes its matrix from the shapes and
// not from a particular world.
struct InstallShapeFilter {
    InstallShapeFilter() {
        gCompoundChildShapePairCallback = &ShapesMeet;
        gCompoundCompoundChildShapePairCallback = &ShapesMeet;
    }
};

}  // namespace

// Judges whole objects, before any shapes are tested. Group and mask are unions over all the
// shapes of an object, so a pair let through here can still hold children whose layers don't meet;
// ShapesMeet sorts those out inside compounds.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    const ObjectTag* t0 = TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjectTag* t1 = TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    // Objects without a tag belong to no body record, so the layers alone decide for them.
    if (!t0 || !t1) return true;
    // A body constantly overlaps its own sensor; without this its triggers would report the body
    // they belong to.
    if (t0->body == t1->body) return false;
    if (t0->sensor && t1->sensor) return false;
    const BodyKind k0 = t0->body->def.kind, k1 = t1->body->def.kind;
    // A trigger needs movement on at least one side: a kinematic trigger notices static scenery, a
    // static trigger does not.
    if (t0->sensor || t1->sensor) return k0 != BodyKind::Static || k1 != BodyKind::Static;
    // Two solids need a dynamic one among them, because kinematic and static bodies are not pushed
    // by contacts.
    return k0 == BodyKind::Dynamic || k1 == BodyKind::Dynamic;
}

// ---------------------------------------------------------------------------
// [SECTION] Records
// ---------------------------------------------------------------------------

BodyRecord* PhysicsWorldState::Body(BodyId id) const {
    // The slot finds the record and the generation proves that it is still the same body; a slot
    // reused since then carries another generation and gives null.
    if (!id || id.slot >= bodies.size()) return nullptr;
    BodyRecord* b = bodies[id.slot].get();
    return b && b->alive && b->generation == id.generation ? b : nullptr;
}

BodyRecord& PhysicsWorldState::BodyOrDie(BodyId id, const char* what) const {
    BodyRecord* b = Body(id);
    if (!b) {
        // Builds with assertions stop here; with NDEBUG the exception takes over, so a caller
        // never receives a dangling reference.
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

// Turns the child index Bullet reports for a contact or hit into a shape handle. A directly used
// shape ignores the index; otherwise the index selects from the child list, so with children {7,
// 4} index 1 gives slot 4. An unusable index is still resolved when there is just one child, and
// gives an empty handle when there are several or none.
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

}  // namespace

// Bakes the scale into the dimensions and leaves placement to ShapeFrame. The caller owns the
// result and must keep it alive as long as a body or compound refers to it.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeDef& d) {
    const Vec3 sc = glm::abs(d.scale);
    switch (d.kind) {
        case ShapeKind::Box: {
            // Flat or zero sizes keep a minimal thickness: size (2, 0, 1) at scale 1 becomes half
            // extents (1, 0.001, 0.5).
            const Vec3 half = glm::max(glm::abs(d.size) * sc * 0.5f, Vec3(0.001f));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // The margin lies inside a Bullet box, so it has to stay below the smallest half
            // extent. A plate with half thickness 0.02 gets 0.01, a unit box the full 0.04.
            box->setMargin(std::min(kMaxMargin, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
            return box;
        }
        case ShapeKind::Sphere:
            // A sphere can't become an ellipsoid, so the largest scale wins: radius 0.5 at scale
            // (1, 2, 3) gives 1.5.
            return std::make_unique<btSphereShape>(std::max(0.001f, d.radius * std::max(sc.x, std::max(sc.y, sc.z))));
        case ShapeKind::Capsule: {
            const int axis = std::clamp(d.direction, 0, 2);
            // The radius follows the larger scale of the two axes across the capsule; the scale
            // along it affects the length alone.
            const float across = axis == 0 ? MaxAbs(sc.y, sc.z) : axis == 1 ? MaxAbs(sc.x, sc.z) : MaxAbs(sc.x, sc.y);
            const float r = std::max(0.001f, d.radius * across);
            // Bullet wants the height without caps: height 2 and radius 0.5 leave 1. A capsule
            // shorter than its two caps ends up as a sphere of radius r.
            const float h = std::max(0.0f, d.height * sc[axis] - 2 * r);  // the cylinder between the caps
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case ShapeKind::Convex: {
            auto hull = std::make_unique<btConvexHullShape>();
            // Uses the signed scale, unlike the symmetric shapes above, so a negative scale
            // mirrors the hull. Passing false puts off the bounds until all points are in.
            for (const Vec3& p : d.points) hull->addPoint(ToBt(p * d.scale), false);
            // One point at the origin gives an empty hull valid bounds.
            if (d.points.empty()) hull->addPoint(btVector3(0, 0, 0), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.01f);
            return hull;
        }
    }
    return nullptr;
}

// The shape's pose relative to the body's origin, not its centre of mass. A convex shape ignores
// `center`, since its points already say where it lies. For the others the centre is scaled first
// and then rotated with the collider.
btTransform ShapeFrame(const ShapeDef& d) {
    const Vec3 centre = d.kind == ShapeKind::Convex ? Vec3(0) : d.center * d.scale;
    return ToBt(d.localPosition + d.localRotation * centre, d.localRotation);
}

namespace {

bool IsIdentity(const btTransform& t) {
    // A quaternion and its negative are the same rotation, hence the absolute value of w. The
    // origin is compared by squared length, so the tolerance is 1e-6 units.
    const btQuaternion q = t.getRotation();
    return t.getOrigin().length2() < 1e-12f && std::abs(std::abs(q.w()) - 1) < 1e-6f;
}

}  // namespace

// Bullet puts a rigid body's origin at its centre of mass, while the definition's pose is that of
// the object's origin. This converts the defined pose to Bullet's; BodyFrame goes the other way
// from the live pose.
btTransform PhysicsWorldState::CenterOfMassFrame(const BodyRecord& b) const {
    return ToBt(b.def.position, b.def.rotation) * btTransform(btQuaternion::getIdentity(), ToBt(b.def.centerOfMass));
}

btTransform PhysicsWorldState::BodyFrame(const BodyRecord& b) const {
    // Before the first build the definition is the only source of the pose.
    if (!b.rigid) return ToBt(b.def.position, b.def.rotation);
    // With a centre of mass at (0, 1, 0), an unrotated Bullet body at (0, 1, 0) gives back an
    // origin of (0, 0, 0). This holds while the offset in the definition is the one the Bullet
    // transform was set up with.
    return b.rigid->getWorldTransform() *
           btTransform(btQuaternion::getIdentity(), ToBt(-b.def.centerOfMass));
}

unsigned PhysicsWorldState::GroupOf(const BodyRecord& b, bool sensor) const {
    unsigned g = 0;
    for (ShapeId id : b.shapes) {
        const ShapeRecord& s = shapes[id.slot];
        // Layers must lie in 0..31 for the shift. Shapes on layers 0 and 3 give 9.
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

// The flags make a second call harmless. Bullet also drops the object's overlapping pairs here, so
// adding it again starts them afresh.
void PhysicsWorldState::RemoveFromWorld(BodyRecord& b) {
    if (b.rigidInWorld) world->removeRigidBody(b.rigid.get());
    if (b.sensorInWorld) world->removeCollisionObject(b.sensor.get());
    b.rigidInWorld = b.sensorInWorld = false;
}

// Doesn't check whether the objects are already in the world, so callers run RemoveFromWorld
// first.
void PhysicsWorldState::AddToWorld(BodyRecord& b) {
    const bool hasSolid = b.directSolid >= 0 || !b.solidChildren.empty();
    // A moving body without solid shapes is still added, so that it falls and takes forces; group
    // and mask 0 keep it from colliding. A static one would do nothing and stays out.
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

// The collision shape must be set beforehand, as the inertia is computed from it.
void PhysicsWorldState::ApplyMassAndFlags(BodyRecord& b) {
    btRigidBody& r = *b.rigid;
    int flags = r.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    btVector3 inertia(0, 0, 0);
    float mass = 0;
    switch (b.def.kind) {
        case BodyKind::Static: flags |= btCollisionObject::CF_STATIC_OBJECT; break;
        case BodyKind::Kinematic: flags |= btCollisionObject::CF_KINEMATIC_OBJECT; break;
        case BodyKind::Dynamic:
            // Bullet treats zero mass as static, so a dynamic body keeps a tiny one.
            mass = std::max(b.def.mass, 1e-6f);
            r.getCollisionShape()->calculateLocalInertia(mass, inertia);
            break;
    }
    r.setCollisionFlags(flags);
    r.setMassProps(mass, inertia);
    r.updateInertiaTensor();
    // Bullet multiplies velocity by (1 - damping)^dt, so this form yields a decay of exp(-drag *
    // t) whatever the step length. A drag of 2 becomes a damping of about 0.865.
    const float lin = 1 - std::exp(-std::max(0.0f, b.def.drag));
    const float ang = 1 - std::exp(-std::max(0.0f, b.def.angularDrag));
    r.setDamping(std::min(lin, 0.999f), std::min(ang, 0.999f));
    if (b.def.useGravity && b.def.kind == BodyKind::Dynamic) {
        r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(world->getGravity());
    } else {
        // Adding a body to the world gives it the world's gravity unless this flag is set, so
        // zeroing the vector alone would not last.
        r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(btVector3(0, 0, 0));
    }
    const unsigned fp = b.def.freezePosition.bits, fr = b.def.freezeRotation.bits;
    // A factor of 0 blocks motion along that world axis: "xz" (bits 5) gives (0, 1, 0).
    r.setLinearFactor(btVector3(fp & AxisX ? 0.f : 1.f, fp & AxisY ? 0.f : 1.f, fp & AxisZ ? 0.f : 1.f));
    r.setAngularFactor(btVector3(fr & AxisX ? 0.f : 1.f, fr & AxisY ? 0.f : 1.f, fr & AxisZ ? 0.f : 1.f));
    // Forced, because the ordinary setter refuses to leave DISABLE_DEACTIVATION, and a body that
    // turns dynamic must be able to sleep again.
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

// Run after the shapes or the kind of a body change. The rigid body object itself is kept, so its
// pose and velocities survive; the definition's are read at the first build only. Everything
// happens outside the world, because Bullet's pairs and filter bits depend on the old shapes and
// flags.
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
    // The rigid body may still point at the old compound until the new shape is set below; nothing
    // reads it in between, as the body is out of the world.
    b.compound.reset();
    if (solid.size() == 1 && IsIdentity(toCom * ShapeFrame(shapes[solid[0]].def))) {
        b.directSolid = int(solid[0]);
        shapes[solid[0]].childIndex = -1;
        solidShape = shapes[solid[0]].shape.get();
    } else if (!solid.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, int(solid.size()));
        for (uint32_t slot : solid) {
            // The number of children so far is the index this one is about to get. solidChildren
            // grows in the same order, which is what lets ShapeAt use Bullet's index directly.
            shapes[slot].childIndex = b.compound->getNumChildShapes();
            b.compound->addChildShape(toCom * ShapeFrame(shapes[slot].def), shapes[slot].shape.get());
            b.solidChildren.push_back(slot);
        }
        solidShape = b.compound.get();
    }

    const btTransform comFrame = b.rigid ? b.rigid->getWorldTransform() : CenterOfMassFrame(b);
    if (!b.rigid) {
        // Created with zero mass; ApplyMassAndFlags sets the real values below.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, solidShape);
        info.m_startWorldTransform = comFrame;
        b.rigid = std::make_unique<btRigidBody>(info);
        // Bullet keeps this raw pointer, so the record must not move while the body exists.
        b.rigid->setUserPointer(&b.rigidTag);
        b.rigid->setSleepingThresholds(0.1f, 0.1f);
        b.rigid->setLinearVelocity(ToBt(b.def.velocity));
        b.rigid->setAngularVelocity(ToBt(b.def.angularVelocity));
    } else {
        b.rigid->setCollisionShape(solidShape);
    }
    // Only a kinematic body is driven through a motion state: Bullet reads its next
    // pose there. The others are read straight off the body, and Bullet writes no
    // motion state for each of them after every step.
    if (b.def.kind == BodyKind::Kinematic && !b.motion) {
        // setMotionState reads the pose at once, so the state has to start from the current one or
        // the body would jump.
        b.motion = std::make_unique<btDefaultMotionState>(b.rigid->getWorldTransform());
        b.rigid->setMotionState(b.motion.get());
    } else if (b.def.kind != BodyKind::Kinematic && b.motion) {
        // Detached before it is freed, so that Bullet holds no dangling pointer.
        b.rigid->setMotionState(nullptr);
        b.motion.reset();
    }
    // Comes before AddToWorld, since Bullet looks at the static and gravity flags while adding a
    // body.
    ApplyMassAndFlags(b);

    BuildSensor(b, trigger);
    AddToWorld(b);
    // A sleeping body would otherwise not react to a changed shape, such as one that no longer
    // reaches the ground.
    if (b.def.kind == BodyKind::Dynamic) b.rigid->activate(true);
}

// Trigger shapes: a sensor object in the body's frame that follows the body.
void PhysicsWorldState::BuildSensor(BodyRecord& b, const std::vector<uint32_t>& trigger) {
    // Expects RebuildBody to have taken the sensor out of the world and emptied directTrigger and
    // triggerChildren.
    b.sensorCompound.reset();
    if (trigger.empty()) {
        b.sensor.reset();
    } else {
        if (!b.sensor) {
            b.sensor = std::make_unique<btCollisionObject>();
            b.sensor->setUserPointer(&b.sensorTag);
        }
        int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // The sensor of a dynamic body is kinematic too: it is never simulated, and Step copies
        // the body's pose to it.
        flags |= b.def.kind == BodyKind::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
        b.sensor->setCollisionFlags(flags);
        // Awake always, so that sleeping bodies inside still report every step.
        b.sensor->forceActivationState(DISABLE_DEACTIVATION);
        // No centre of mass offset here, unlike the solid shapes, because the sensor is placed
        // with BodyFrame.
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
}

// ---------------------------------------------------------------------------
// [SECTION] World
// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : s((bulletheap::Install(), std::make_unique<PhysicsWorldState>())) {
    static InstallShapeFilter installed;
    // Every layer meets every other until SetLayerMasks is called.
    s->layerMasks.fill(~0u);
    s->config = std::make_unique<btDefaultCollisionConfiguration>();
    s->dispatcher = std::make_unique<PairDispatcher>(s->config.get());
    s->broadphase = std::make_unique<btDbvtBroadphase>();
    s->solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    s->world = std::make_unique<IslandWorld>(s->dispatcher.get(), s->broadphase.get(), s->solver.get(),
                                               s->config.get());
    s->world->setGravity(btVector3(0, -9.81f, 0));
    s->world->getPairCache()->setOverlapFilterCallback(&s->filter);
    // Only moving objects need their boxes refreshed; moved statics refresh their own.
    s->world->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    // Bullet's world holds raw pointers to these objects, so they leave it before either side is
    // destroyed.
    for (auto& b : s->bodies)
        if (b && b->alive) s->RemoveFromWorld(*b);
}

void PhysicsWorld::SetGravity(Vec3 g) {
    s->world->setGravity(ToBt(g));
    // Each body holds its own copy of gravity, and Bullet's setter skips sleeping ones, so they
    // are updated and woken here.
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
            // Bullet stores group and mask when an object is added and filters a pair when its
            // overlap begins. Adding the body again applies the new matrix to overlaps that
            // already exist.
            s->RemoveFromWorld(*b);
            s->AddToWorld(*b);
        }
}
const std::array<unsigned, 32>& PhysicsWorld::layerMasks() const { return s->layerMasks; }

long long PhysicsWorld::StepCount() const { return s->stepCount; }
const std::vector<ContactEvent>& PhysicsWorld::Events() const { return s->events; }
const std::vector<ContactPoint>& PhysicsWorld::Points() const { return s->points; }
btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
    // Queries find bodies through their bounds, so deferred updates are done before the world is
    // handed out.
    s->RefreshBounds();
    return *s->world;
}

void PhysicsWorld::Step(float dt) {
    // Nothing advances, and the events and points of the previous step stay readable.
    if (dt <= 0) return;
    // The step recomputes the bounds of awake bodies; a deferred one put to sleep
    // since is brought up to date here.
    for (uint32_t slot : s->staleBounds) {
        // The list may name a slot twice or one that has since been emptied; the flag on the
        // record decides, and clearing it makes repeats harmless.
        BodyRecord* b = slot < s->bodies.size() ? s->bodies[slot].get() : nullptr;
        if (!b || !b->staleBounds) continue;
        b->staleBounds = false;
        if (b->alive && b->rigidInWorld && !b->rigid->isActive()) s->world->updateSingleAabb(b->rigid.get());
    }
    s->staleBounds.clear();
    for (auto& bp : s->bodies) {
        if (!bp || !bp->alive) continue;
        BodyRecord& b = *bp;
        // Saved before the solver changes it, as a contact's relative velocity is the one from the
        // start of the step.
        if (b.rigid) b.stepVelocity = FromBt(b.rigid->getLinearVelocity());
        // Static sensors keep the pose AddToWorld gave them.
        if (b.sensorInWorld && b.def.kind != BodyKind::Static) b.sensor->setWorldTransform(s->BodyFrame(b));
    }
    // Zero substeps makes Bullet take a single step of exactly dt, without accumulating time or
    // interpolating poses.
    s->world->stepSimulation(dt, 0, dt);
    ++s->stepCount;
    s->CollectContacts();
}

}  // namespace rt
