// The parts of a physics step that are spread over the job workers: the narrow
// phase, pair by pair, and the contact solver, batch of islands by batch. Both
// split the work the same way whatever the number of workers and put the results
// together in a fixed order, so a step gives the same bits as Bullet's own world,
// with the workers on or off. Only the physics layer's sources include it.
#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace rt {

// The narrow phase: each overlapping pair is worked on by one job, in blocks of
// neighbouring pairs. The manifolds that a block's algorithms make or give up are
// logged with the block and applied to the dispatcher's list afterwards, block by
// block in pair order, so the list (and the solver's order, which follows it) is
// the one that working the pairs one by one makes, with any number of workers.
class PairDispatcher : public btCollisionDispatcher {
public:
    explicit PairDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {}

    btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override;
    void releaseManifold(btPersistentManifold* manifold) override;
    void dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;
    void* allocateCollisionAlgorithm(int size) override;
    void freeCollisionAlgorithm(void* ptr) override;

    // Pairs per job, and the fewest pairs worth spreading.
    static constexpr int kBlockPairs = 48;
    static constexpr int kParallelPairs = 256;

    // A block's manifolds, made (true) or given up, in the order it happened.
    struct Block {
        std::vector<std::pair<btPersistentManifold*, bool>> log;
    };

private:
    void Adopt(btPersistentManifold* manifold);

    std::vector<Block> blocks_;
    bool inBlocks_ = false;  // set by the calling thread around the blocks' run
    std::mutex pools_;  // Bullet's pools lock nothing in this build of the library
};

// The contact solver: islands are put into batches exactly as Bullet batches them
// for its one solver (islands joined until a batch holds more than the solver
// info's minimum of manifolds), and each batch is solved by a solver of its own.
// Batches share no moving body, so they are solved side by side; a batch that
// meets a kinematic body (which several islands may share, and the solver marks)
// is solved afterwards on the calling thread. With one worker, or with joints, the
// world keeps Bullet's own path.
class IslandWorld : public btDiscreteDynamicsWorld {
public:
    IslandWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {}

    void solveConstraints(btContactSolverInfo& info) override;

    // The fewest manifolds worth spreading.
    static constexpr int kParallelManifolds = 256;

    struct Batch {
        std::vector<btCollisionObject*> bodies;
        std::vector<btPersistentManifold*> manifolds;
        bool kinematic = false;  // a manifold of it meets a kinematic body
    };

private:
    std::vector<Batch> batches_;  // kept between steps, with their capacity
    size_t batchCount_ = 0;
    std::vector<std::unique_ptr<btSequentialImpulseConstraintSolver>> solvers_;  // one per batch

    friend struct IslandBatcher;
};

}  // namespace rt
