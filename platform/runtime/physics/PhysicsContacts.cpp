// Contact pairs after a step, pairs ended by removals, the sphere overlap and rays.
//
// After each step every Bullet manifold point is mapped to the pair of shapes it
// joins (compound children are told apart by the point's child index). Each pair
// is kept once per step with all of its points; a pair that was not touching after
// the previous step begins, one that was stays, and one that is no longer found
// ends. Begin and stay events come in the order Bullet reports the pairs, the
// ends after them in the order the pairs began.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/runtime/physics/PhysicsWorld.h"
#include "platform/runtime/physics/PhysicsWorldState.h"

namespace rt {

namespace {

// Solid shapes closer than this touch (the contact offset of engines of this kind).
constexpr float kContactOffset = 0.01f;

// The order of the arguments matters: slots 3 and 5 give 3 * 2^32 + 5 = 12884901893, while 5 and 3
// give another key, so callers settle who is a first. Just the slots go in, so a pair left behind
// under a reused slot would be taken for the new shape's pair.
uint64_t PairKey(ShapeId a, ShapeId b) { return (uint64_t(a.slot) << 32) | b.slot; }

// Static bodies count as not awake, so a sleeping body on a static floor makes a pair with neither
// side awake, which CollectContacts then leaves without stay events.
bool Awake(const BodyRecord& b) {
    return b.def.kind != BodyKind::Static && b.rigid && b.rigid->isActive();
}

}  // namespace

void PhysicsWorldState::CollectContacts() {
    events.clear();
    points.clear();
    scratch.touched.clear();
    scratch.raw.clear();
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) ReadManifold(*dispatcher->getManifoldByIndexInternal(i));
    GroupPointsByPair();
    RaiseTouched(scratch.touched, scratch.start, scratch.impulses);
    EndUntouchedPairs();
    activePairs.swap(scratch.touched);  // the old list's room serves the next step
}

// The touching points of one manifold, each under its pair of shapes (met for the
// first time this step: noted in `touched`).
void PhysicsWorldState::ReadManifold(const btPersistentManifold& m) {
    const int n = m.getNumContacts();
    if (n == 0) return;
    const ObjectTag* t0 = TagOf(m.getBody0());
    const ObjectTag* t1 = TagOf(m.getBody1());
    if (!t0 || !t1 || !t0->body->alive || !t1->body->alive) return;
    std::vector<uint64_t>& touched = scratch.touched;
    const bool trigger = t0->sensor || t1->sensor;
    // A manifold's points mostly belong to one pair of shapes: its state is
    // looked up again only when the pair changes.
    uint64_t lastKey = 0;
    PairState* last = nullptr;
    for (int p = 0; p < n; ++p) {
        const btManifoldPoint& cp = m.getContactPoint(p);
        if (cp.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
        const ShapeId s0 = ShapeAt(*t0, cp.m_index0);
        const ShapeId s1 = ShapeAt(*t1, cp.m_index1);
        if (!s0 || !s1) continue;
        // Compound children on layers that do not meet can still share a
        // manifold with children that do.
        if (!((layerMasks[size_t(shapes[s0.slot].def.layer)] >> shapes[s1.slot].def.layer) & 1u)) continue;
        const bool swap = trigger ? !t0->sensor : s0.slot > s1.slot;
        const ShapeId a = swap ? s1 : s0, b = swap ? s0 : s1;
        const uint64_t key = PairKey(a, b);
        if (!last || key != lastKey) {
            auto [it, inserted] = pairs.try_emplace(key);
            last = &it->second;
            lastKey = key;
            if (inserted) {
                last->a = a;
                last->b = b;
                last->trigger = trigger;
                last->fresh = true;
            }
        }
        PairState& ps = *last;
        if (ps.seenStep != stepCount) {
            ps.touchIndex = uint32_t(touched.size());
            touched.push_back(key);
        }
        // Bullet's normal points from body 1 to body 0; a's normal points to a.
        const Vec3 nB = FromBt(cp.m_normalWorldOnB);
        ContactPoint pt;
        pt.point = (FromBt(cp.getPositionWorldOnA()) + FromBt(cp.getPositionWorldOnB())) * 0.5f;
        pt.normal = swap ? -nB : nB;
        pt.separation = cp.getDistance();
        scratch.raw.push_back({ps.touchIndex, pt, cp.getAppliedImpulse()});
        ps.seenStep = stepCount;
    }
}

// The step's points grouped by pair, pairs in the order they were first met (where
// each pair's run starts in `scratch.start`), and each pair's summed impulse.
void PhysicsWorldState::GroupPointsByPair() {
    const std::vector<uint64_t>& touched = scratch.touched;
    const std::vector<RawContact>& raw = scratch.raw;
    std::vector<uint32_t>& start = scratch.start;
    MakeRoom(start, touched.size() + 1);
    start.assign(touched.size() + 1, 0);
    for (const RawContact& r : raw) ++start[r.pair + 1];
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    MakeRoom(points, raw.size());
    points.resize(raw.size());
    std::vector<Vec3>& impulses = scratch.impulses;
    MakeRoom(impulses, touched.size());
    impulses.assign(touched.size(), Vec3(0));
    std::vector<uint32_t>& fill = scratch.fill;
    MakeRoom(fill, touched.size());
    fill.assign(start.begin(), start.end() - 1);
    for (const RawContact& r : raw) {
        points[fill[r.pair]++] = r.point;
        impulses[r.pair] += r.point.normal * r.impulse;
    }
}

// Begin or stay for each pair touched in this step, in the order they were first
// met, with its points and summed impulse; two resting bodies keep theirs quietly.
void PhysicsWorldState::RaiseTouched(const std::vector<uint64_t>& touched, const std::vector<uint32_t>& start,
                                     const std::vector<Vec3>& impulses) {
    for (size_t i = 0; i < touched.size(); ++i) {
        PairState& ps = pairs[touched[i]];
        const bool stay = !ps.fresh;
        ps.fresh = false;
        const BodyRecord& ba = *bodies[shapes[ps.a.slot].body.slot];
        const BodyRecord& bb = *bodies[shapes[ps.b.slot].body.slot];
        // Two resting bodies keep their pair quietly.
        if (stay && !ps.trigger && !Awake(ba) && !Awake(bb)) continue;
        ContactEvent e;
        e.phase = stay ? ContactPhase::Stay : ContactPhase::Begin;
        e.trigger = ps.trigger;
        e.a = ps.a;
        e.b = ps.b;
        e.relativeVelocity = bb.stepVelocity - ba.stepVelocity;
        e.impulse = impulses[i];
        e.firstPoint = start[i];
        e.pointCount = start[i + 1] - start[i];
        events.push_back(e);
    }
}

// End for each pair that was touching before this step and is not any more.
void PhysicsWorldState::EndUntouchedPairs() {
    for (uint64_t k : activePairs) {
        auto it = pairs.find(k);
        if (it == pairs.end() || it->second.seenStep == stepCount) continue;
        const PairState& ps = it->second;
        ContactEvent e;
        e.phase = ContactPhase::End;
        e.trigger = ps.trigger;
        e.a = ps.a;
        e.b = ps.b;
        const BodyRecord& ba = *bodies[shapes[ps.a.slot].body.slot];
        const BodyRecord& bb = *bodies[shapes[ps.b.slot].body.slot];
        if (ba.rigid && bb.rigid) e.relativeVelocity = FromBt(bb.rigid->getLinearVelocity() - ba.rigid->getLinearVelocity());
        events.push_back(e);
        pairs.erase(it);
    }
}

// Drops the pairs that involve the given shapes from both pairs and activePairs, so the next
// CollectContacts cannot end them a second time. The survivors keep their order. With a null ended
// the pairs go silently; otherwise the end events are added to the caller's list, not to events,
// and carry no points, impulse or velocity.
void PhysicsWorldState::EndPairsOf(const std::vector<uint32_t>& shapeSlots, std::vector<ContactEvent>* ended) {
    auto involved = [&](const PairState& ps) {
        return std::find(shapeSlots.begin(), shapeSlots.end(), ps.a.slot) != shapeSlots.end() ||
               std::find(shapeSlots.begin(), shapeSlots.end(), ps.b.slot) != shapeSlots.end();
    };
    std::vector<uint64_t> keep;
    keep.reserve(activePairs.size());
    for (uint64_t k : activePairs) {
        auto it = pairs.find(k);
        if (it == pairs.end()) continue;
        if (!involved(it->second)) {
            keep.push_back(k);
            continue;
        }
        if (ended) {
            ContactEvent e;
            e.phase = ContactPhase::End;
            e.trigger = it->second.trigger;
            e.a = it->second.a;
            e.b = it->second.b;
            ended->push_back(e);
        }
        pairs.erase(it);
    }
    activePairs = std::move(keep);
}

// ---------------------------------------------------------------------------
// Sphere overlap
// ---------------------------------------------------------------------------

namespace {

// Bullet asks needsCollision for candidates from the broadphase, then calls addSingleResult for
// the contact points found. One shape can therefore be added several times, which OverlapSphere
// sorts out afterwards.
struct OverlapCollector : public btCollisionWorld::ContactResultCallback {
    const PhysicsWorldState* state = nullptr;
    const btCollisionObject* query = nullptr;
    unsigned layerMask = ~0u;
    bool includeTriggers = true;
    std::vector<ShapeId> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ObjectTag* t = TagOf(o);
        if (!t || !t->body->alive) return false;
        if (t->sensor && !includeTriggers) return false;
        // A coarse test on the whole object: one shared layer bit is enough. A compound may still
        // have children on other layers, so addSingleResult checks the layer of the shape itself.
        return (unsigned(proxy->m_collisionFilterGroup) & layerMask) != 0;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points that are close but still apart.
        if (cp.getDistance() > 0) return 0;
        // The probe may arrive on either side, and the child index must be taken from the same
        // side as the other object.
        const bool firstIsQuery = w0->getCollisionObject() == query;
        const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
        const int index = firstIsQuery ? index1 : index0;
        const ObjectTag* t = TagOf(other);
        if (!t) return 0;
        const ShapeId id = state->ShapeAt(*t, index);
        if (!id) return 0;
        if (!((layerMask >> state->shapes[id.slot].def.layer) & 1u)) return 0;
        found.push_back(id);
        return 0;
    }
};

}  // namespace

std::vector<ShapeId> PhysicsWorld::OverlapSphere(Vec3 centre, float radius, unsigned layerMask,
                                                 bool includeTriggers) const {
    // A zero or negative radius becomes 0.0001, so the query then acts almost as a point test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    OverlapCollector collector;
    collector.state = s.get();
    collector.query = &probe;
    collector.layerMask = layerMask;
    collector.includeTriggers = includeTriggers;
    collector.m_collisionFilterGroup = int(~0u);
    collector.m_collisionFilterMask = int(layerMask);
    // Must come before the test: the broadphase picks candidates by their stored bounds, and
    // outdated ones could hide a shape that has moved.
    s->RefreshBounds(layerMask);
    s->world->contactTest(&probe, collector);
    auto& f = collector.found;
    // Sorting puts repeats next to each other, as unique needs, and gives the result an order by
    // slot that does not depend on Bullet's traversal.
    std::sort(f.begin(), f.end(), [](ShapeId x, ShapeId y) { return x.slot < y.slot; });
    f.erase(std::unique(f.begin(), f.end()), f.end());
    return f;
}

// ---------------------------------------------------------------------------
// Rays
// ---------------------------------------------------------------------------

namespace {

// Boxes are tested exactly here: Bullet's convex ray tests lose the surface of
// boxes hundreds of units wide (arena floors). Other shapes go to Bullet.
struct NearestRay : public btCollisionWorld::ClosestRayResultCallback {
    const BodyRecord* ignore = nullptr;
    bool triggers = false;
    // Fractions along the ray run from 0 to 1, so 2 loses to any hit. These fields are mutable
    // because boxes are tested inside needsCollision, which Bullet declares const.
    mutable btScalar boxFraction = 2;
    mutable btVector3 boxNormal{0, 1, 0};
    mutable const btCollisionObject* boxObject = nullptr;
    // Stays -1 when the box is the object's whole shape and not a child of a compound.
    mutable int boxChild = -1;
    int child = -1;  // of Bullet's nearest hit, in a compound

    NearestRay(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {
        // Selects Bullet's GJK cast for convex shapes in place of its default subsimplex cast.
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    // Clips the segment against the three pairs of faces in the box's own space, keeping the
    // latest entry and the earliest exit. From y = 5 to y = -5 against a half height of 1, dir is
    // -10, so t0 = 0.6 and t1 = 0.4; swapped, the ray enters at 0.4 through the +y face. As dir is
    // not normalised, the results are fractions of the segment and compare directly with Bullet's.
    void TestBox(const btCollisionObject* o, int child, const btBoxShape& box, const btTransform& frame) const {
        const btTransform inv = frame.inverse();
        const btVector3 from = inv * m_rayFromWorld, dir = inv * m_rayToWorld - from;
        const btVector3 half = box.getHalfExtentsWithMargin();
        btScalar enter = 0, leave = 1;
        int axis = -1;
        btScalar side = 0;
        for (int i = 0; i < 3; ++i) {
            // A ray parallel to these faces would divide by nearly zero. It either misses outright
            // or is not limited by this axis.
            if (std::abs(dir[i]) < 1e-9f) {
                if (std::abs(from[i]) > half[i]) return;
                continue;
            }
            btScalar t0 = (-half[i] - from[i]) / dir[i], t1 = (half[i] - from[i]) / dir[i];
            btScalar s0 = -1;
            if (t0 > t1) {
                std::swap(t0, t1);
                s0 = 1;
            }
            // The strict comparison with a starting value of 0 leaves axis at -1 when the ray
            // starts inside, which the check after the loop turns into no hit.
            if (t0 > enter) {
                enter = t0;
                axis = i;
                side = s0;
            }
            // Since leave starts at 1, a box beyond the end of the ray fails the next check; one
            // behind the start fails it through a negative exit.
            leave = std::min(leave, t1);
            if (enter > leave) return;
        }
        if (axis < 0 || enter >= boxFraction) return;  // starts inside, or a nearer hit is known
        btVector3 n(0, 0, 0);
        n[axis] = side;
        boxFraction = enter;
        boxNormal = frame.getBasis() * n;
        boxObject = o;
        boxChild = child;
    }

    // Besides filtering, this does the box tests itself and stores the nearest in the box fields.
    // Returning false then keeps Bullet from testing the same box again.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ObjectTag* tag = TagOf(o);
        if (!tag || !tag->body->alive || tag->body == ignore) return false;
        if (tag->sensor && !triggers) return false;
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            TestBox(o, -1, *static_cast<const btBoxShape*>(shape), o->getWorldTransform());
            return false;
        }
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            bool others = false;
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                const btCollisionShape* child = compound->getChildShape(i);
                const int layer = child->getUserIndex();
                // A negative index means the child has no layer of its own, so it is tested
                // whatever the mask.
                if (layer >= 0 && !((unsigned(m_collisionFilterMask) >> layer) & 1u)) continue;
                if (child->getShapeType() == BOX_SHAPE_PROXYTYPE)
                    TestBox(o, i, *static_cast<const btBoxShape*>(child),
                            o->getWorldTransform() * compound->getChildTransform(i));
                else others = true;
            }
            // True hands the whole compound to Bullet, its boxes included, so a box child can be
            // reported by both routes; Raycast settles which result counts.
            return others;
        }
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound, Bullet passes the child's index in the triangle index field.
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const btCollisionShape* shape = r.m_collisionObject->getCollisionShape();
        if (index >= 0 && shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            // Children of one compound can sit on layers the ray leaves out.
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            const int layer = index < compound->getNumChildShapes() ? compound->getChildShape(index)->getUserIndex() : -1;
            // Returning the current fraction unchanged discards this hit without shortening the
            // ray, so shapes behind it can still be found.
            if (layer >= 0 && !((unsigned(m_collisionFilterMask) >> layer) & 1u)) return m_closestHitFraction;
        }
        // Has to run before the base call, which overwrites m_closestHitFraction with this hit's
        // fraction and would make the comparison meaningless.
        if (r.m_hitFraction <= m_closestHitFraction) child = index;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace

// One rayTest yields two candidates: the nearest box, found in needsCollision, and Bullet's
// nearest hit, from addSingleResult. Both are fractions of the same segment, so the smaller one
// wins.
std::optional<RayHit> PhysicsWorld::Raycast(Vec3 from, Vec3 to, unsigned layerMask, BodyId ignore,
                                            bool includeTriggers) const {
    const btVector3 a = ToBt(from), b = ToBt(to);
    NearestRay cb(a, b);
    cb.ignore = s->Body(ignore);
    cb.triggers = includeTriggers;
    cb.m_collisionFilterGroup = int(~0u);
    cb.m_collisionFilterMask = int(layerMask);
    s->RefreshBounds(layerMask);
    s->world->rayTest(a, b, cb);
    const btCollisionObject* object = nullptr;
    int child = -1;
    RayHit hit;
    // On a tie the box is preferred, since its fraction and normal come from the exact test and
    // Bullet may have reported the same box less precisely.
    if (cb.boxObject && (!cb.hasHit() || cb.boxFraction <= cb.m_closestHitFraction)) {
        object = cb.boxObject;
        child = cb.boxChild;
        hit.fraction = cb.boxFraction;
        hit.normal = FromBt(cb.boxNormal);
    } else if (cb.hasHit()) {
        object = cb.m_collisionObject;
        child = cb.child;
        hit.fraction = cb.m_closestHitFraction;
        hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
    }
    const ObjectTag* tag = TagOf(object);
    if (!tag) return std::nullopt;
    // Computed from the fraction for both kinds of hit: 0.4 on a ray 10 units long lies 4 units
    // from the start.
    hit.point = from + (to - from) * hit.fraction;
    hit.body = {tag->body->slot, tag->body->generation};
    hit.shape = s->ShapeAt(*tag, child);
    return hit;
}

}  // namespace rt
