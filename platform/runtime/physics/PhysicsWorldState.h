// Inside PhysicsWorld: the Bullet objects, the body and shape records behind the
// handles, and the contact pair table. Only the physics layer's sources include it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/runtime/core/KeptLists.h"
#include "platform/runtime/core/Pooled.h"
#include "platform/runtime/physics/PhysicsJobs.h"
#include "platform/runtime/physics/PhysicsTypes.h"

namespace rt {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

struct BodyRecord;

// A shape alone, sized and scaled from its definition.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeDef& d);
// The shape's frame relative to its body's frame: its object's placement, then the
// collider's centre in that object's scaled space.
btTransform ShapeFrame(const ShapeDef& d);

// What a Bullet collision object's user pointer leads to: the body it belongs to,
// and whether it is the body's solid object or its trigger sensor.
struct ObjectTag {
    BodyRecord* body = nullptr;
    bool sensor = false;
};

inline const ObjectTag* TagOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
}

struct ShapeRecord {
    uint32_t generation = 0;
    bool alive = false;
    BodyId body;
    ShapeDef def;                              // as last placed; rebuilt from it
    std::unique_ptr<btCollisionShape> shape;   // this shape alone, sized and scaled
    int childIndex = -1;                       // in the body's compound; -1 when used directly
};

struct BodyRecord {
    uint32_t generation = 0;
    bool alive = false;
    uint32_t slot = 0;
    BodyDef def;  // kind, mass, drag, gravity, freeze axes, centre of mass, owner
    bool neverSleep = false;

    std::unique_ptr<btDefaultMotionState> motion;  // kinematic bodies only
    std::unique_ptr<btRigidBody> rigid;          // carries the solid shapes
    std::unique_ptr<btCompoundShape> compound;   // when the solid shapes need one
    std::unique_ptr<btCollisionObject> sensor;   // carries the trigger shapes, when any
    std::unique_ptr<btCompoundShape> sensorCompound;
    ObjectTag rigidTag, sensorTag;
    bool rigidInWorld = false;
    bool sensorInWorld = false;

    std::vector<ShapeId> shapes;     // every shape, in the order added
    std::vector<uint32_t> solidChildren;   // child index -> shape slot
    std::vector<uint32_t> triggerChildren;
    int directSolid = -1;    // shape slot used as the rigid body's shape directly
    int directTrigger = -1;  // likewise for the sensor

    Vec3 stepVelocity{0};    // at the start of the last step
    bool staleBounds = false;  // moved by code; listed in PhysicsWorldState::staleBounds
};

// A touching pair of shapes; `a` is the trigger for trigger pairs, otherwise the
// shape with the lower slot.
struct PairState {
    ShapeId a, b;
    bool trigger = false;
    bool fresh = true;  // not yet reported: its next event is a begin
    long long seenStep = -1;
    uint32_t touchIndex = 0;
};

// Filters broadphase pairs by layer and by the rules in PhysicsWorld.h.
struct PairFilter : public btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// A contact point as the step found it, before the points are grouped by pair.
struct RawContact {
    uint32_t pair;  // index into the step's touched list
    ContactPoint point;
    float impulse;
};

struct PhysicsWorldState {
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<PairDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<IslandWorld> world;
    PairFilter filter;
    btEmptyShape emptyShape;
    std::array<unsigned, 32> layerMasks{};

    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<uint32_t> freeBodies;
    int liveBodies = 0;
    std::vector<ShapeRecord> shapes;
    std::vector<uint32_t> freeShapes;

    // Contact pairs: keyed by (a slot << 32 | b slot). Their nodes come from a pool
    // that keeps what ended pairs give back, so a crowd whose pairs come and go
    // stops allocating once it has had its most pairs at once.
    NodePool pairNodes;
    PooledMap<uint64_t, PairState> pairs{&pairNodes};
    std::vector<uint64_t> activePairs;  // touching after the last step, in order
    std::vector<ContactEvent> events;
    std::vector<ContactPoint> points;
    // CollectContacts' working lists, kept from step to step with their room.
    struct ContactScratch {
        std::vector<uint64_t> touched;
        std::vector<RawContact> raw;
        std::vector<uint32_t> start, fill;
        std::vector<Vec3> impulses;
    } scratch;
    long long stepCount = 0;
    // Dynamic bodies moved by code whose broadphase bounds wait for the next query
    // or step: the step recomputes the bounds of every awake body anyway, so a crowd
    // moved every frame pays for its bounds (and the pair search behind them) once.
    std::vector<uint32_t> staleBounds;

    BodyRecord* Body(BodyId id) const;
    BodyRecord& BodyOrDie(BodyId id, const char* what) const;
    ShapeRecord* Shape(ShapeId id);
    const ShapeRecord* Shape(ShapeId id) const;
    ShapeId ShapeAt(const ObjectTag& tag, int childIndex) const;

    void RebuildBody(BodyRecord& b);  // shapes, mass, flags; re-adds to the world
    void BuildSensor(BodyRecord& b, const std::vector<uint32_t>& trigger);  // the trigger shapes' object
    void RemoveFromWorld(BodyRecord& b);
    void AddToWorld(BodyRecord& b);
    void ApplyMassAndFlags(BodyRecord& b);
    btTransform CenterOfMassFrame(const BodyRecord& b) const;
    btTransform BodyFrame(const BodyRecord& b) const;  // the body's own frame in the world
    unsigned GroupOf(const BodyRecord& b, bool sensor) const;
    unsigned MaskOf(const BodyRecord& b, bool sensor) const;
    Bounds SolidBounds(const BodyRecord& b, bool* any) const;

    void EndPairsOf(const std::vector<uint32_t>& shapeSlots, std::vector<ContactEvent>* ended);
    void CollectContacts();
    void ReadManifold(const btPersistentManifold& manifold);
    void GroupPointsByPair();
    void RaiseTouched(const std::vector<uint64_t>& touched, const std::vector<uint32_t>& start,
                      const std::vector<Vec3>& impulses);
    void EndUntouchedPairs();
    void DeferBounds(BodyRecord& b);
    // Brings the deferred bounds of the bodies a query with `layerMask` can meet up
    // to date; before any query of the broadphase. The others wait on.
    void RefreshBounds(unsigned layerMask = ~0u);
};

}  // namespace rt
