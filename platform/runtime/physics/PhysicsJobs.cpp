#include "platform/runtime/physics/PhysicsJobs.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <LinearMath/btPoolAllocator.h>

#include <algorithm>

#include "platform/runtime/core/Jobs.h"
#include "platform/runtime/core/KeptLists.h"

namespace rt {

namespace {

// The block the calling thread is working on, while the blocks run.
thread_local PairDispatcher::Block* tBlock = nullptr;

}  // namespace

// Outside the narrow phase's blocks everything runs on one thread, as Bullet's own
// dispatcher does it; inside, the pools are shared and the list waits. (The flag,
// unlike the thread's block, costs nothing to ask on every call.)
btPersistentManifold* PairDispatcher::getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) {
    if (!inBlocks_) return btCollisionDispatcher::getNewManifold(b0, b1);
    const btScalar breaking =
        (m_dispatcherFlags & CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD)
            ? btMin(b0->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                    b1->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold))
            : gContactBreakingThreshold;
    const btScalar processing = btMin(b0->getContactProcessingThreshold(), b1->getContactProcessingThreshold());
    void* mem = nullptr;
    {
        std::lock_guard lock(pools_);
        mem = m_persistentManifoldPoolAllocator->allocate(sizeof(btPersistentManifold));
    }
    if (!mem) mem = btAlignedAlloc(sizeof(btPersistentManifold), 16);
    auto* manifold = new (mem) btPersistentManifold(b0, b1, 0, breaking, processing);
    tBlock->log.push_back({manifold, true});
    return manifold;
}

void PairDispatcher::Adopt(btPersistentManifold* manifold) {
    manifold->m_index1a = m_manifoldsPtr.size();
    m_manifoldsPtr.push_back(manifold);
}

void PairDispatcher::releaseManifold(btPersistentManifold* manifold) {
    if (!inBlocks_) {
        btCollisionDispatcher::releaseManifold(manifold);
        return;
    }
    clearManifold(manifold);
    tBlock->log.push_back({manifold, false});
}

void* PairDispatcher::allocateCollisionAlgorithm(int size) {
    if (!inBlocks_) return btCollisionDispatcher::allocateCollisionAlgorithm(size);
    std::lock_guard lock(pools_);
    return btCollisionDispatcher::allocateCollisionAlgorithm(size);
}

void PairDispatcher::freeCollisionAlgorithm(void* ptr) {
    if (!inBlocks_) {
        btCollisionDispatcher::freeCollisionAlgorithm(ptr);
        return;
    }
    std::lock_guard lock(pools_);
    btCollisionDispatcher::freeCollisionAlgorithm(ptr);
}

void PairDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                               btDispatcher*) {
    // With one worker, or too few pairs to pay for waking the others, Bullet's
    // own loop: the blocks below end in the same list.
    const int count = cache->getNumOverlappingPairs();
    if (jobs::Workers() <= 1 || count < kParallelPairs) {
        btCollisionDispatcher::dispatchAllCollisionPairs(cache, info, this);
        return;
    }
    const size_t blockCount = size_t((count + kBlockPairs - 1) / kBlockPairs);
    while (blocks_.size() < blockCount) {
        // Room for every pair of the block to make and drop a manifold: its log never grows.
        blocks_.emplace_back();
        blocks_.back().log.reserve(2 * kBlockPairs);
    }
    inBlocks_ = true;
    // What the blocks share, behind one pointer: a job that small is kept inside
    // its std::function, never on the heap.
    struct Work {
        PairDispatcher& dispatcher;
        btBroadphasePair* pairs;
        btNearCallback near;
        const btDispatcherInfo& info;
        int count;
    } work{*this, cache->getOverlappingPairArrayPtr(), getNearCallback(), info, count};
    jobs::ParallelFor(blockCount, 1, [w = &work](size_t b) {
        tBlock = &w->dispatcher.blocks_[b];
        const int end = std::min(w->count, int(b + 1) * kBlockPairs);
        for (int i = int(b) * kBlockPairs; i < end; ++i) w->near(w->pairs[i], w->dispatcher, w->info);
        tBlock = nullptr;
    });
    inBlocks_ = false;
    // The list changes as it would have, had the pairs been worked on one by one.
    for (size_t b = 0; b < blockCount; ++b) {
        for (auto [manifold, made] : blocks_[b].log) {
            if (made)
                Adopt(manifold);
            else
                btCollisionDispatcher::releaseManifold(manifold);
        }
        blocks_[b].log.clear();
    }
}

// Hands the island manager's islands to batches, in its order.
struct IslandBatcher : btSimulationIslandManager::IslandCallback {
    IslandWorld& world;
    int minimum;
    explicit IslandBatcher(IslandWorld& w, int batchMinimum) : world(w), minimum(batchMinimum) {}

    IslandWorld::Batch& Current() {
        if (world.batches_.size() <= world.batchCount_) world.batches_.emplace_back();
        return world.batches_[world.batchCount_];
    }
    void Close() {
        IslandWorld::Batch& b = Current();
        if (b.bodies.empty() && b.manifolds.empty()) return;
        ++world.batchCount_;
    }
    void processIsland(btCollisionObject** bodies, int bodyCount, btPersistentManifold** manifolds,
                       int manifoldCount, int) override {
        IslandWorld::Batch& b = Current();
        MakeRoom(b.bodies, b.bodies.size() + size_t(bodyCount));
        MakeRoom(b.manifolds, b.manifolds.size() + size_t(manifoldCount));
        b.bodies.insert(b.bodies.end(), bodies, bodies + bodyCount);
        b.manifolds.insert(b.manifolds.end(), manifolds, manifolds + manifoldCount);
        for (int i = 0; i < manifoldCount; ++i)
            if (manifolds[i]->getBody0()->isKinematicObject() || manifolds[i]->getBody1()->isKinematicObject())
                b.kinematic = true;
        if (minimum <= 1 || int(b.manifolds.size()) > minimum) Close();
    }
};

void IslandWorld::solveConstraints(btContactSolverInfo& info) {
    // One worker, few contacts or joints: Bullet's own path (the batches below
    // solve the same).
    if (m_constraints.size() > 0 || jobs::Workers() <= 1 || getDispatcher()->getNumManifolds() < kParallelManifolds) {
        btDiscreteDynamicsWorld::solveConstraints(info);
        return;
    }
    for (size_t i = 0; i < batchCount_; ++i) {
        batches_[i].bodies.clear();
        batches_[i].manifolds.clear();
        batches_[i].kinematic = false;
    }
    batchCount_ = 0;
    IslandBatcher batcher(*this, info.m_minimumSolverBatchSize);
    m_islandManager->buildAndProcessIslands(getDispatcher(), this, &batcher);
    batcher.Close();
    // A solver keeps nothing from one group to the next but its scratch space, so
    // which one solves a batch shows nowhere.
    while (solvers_.size() < batchCount_) solvers_.push_back(std::make_unique<btSequentialImpulseConstraintSolver>());
    auto solve = [&](size_t i) {
        Batch& b = batches_[i];
        solvers_[i]->solveGroup(b.bodies.data(), int(b.bodies.size()), b.manifolds.data(), int(b.manifolds.size()),
                                nullptr, 0, info, m_debugDrawer, getDispatcher());
    };
    jobs::ParallelFor(batchCount_, 1, [&](size_t i) {
        if (!batches_[i].kinematic) solve(i);
    });
    for (size_t i = 0; i < batchCount_; ++i)
        if (batches_[i].kinematic) solve(i);
}

}  // namespace rt
