// The step spread over the job workers against Bullet's own world: a pile of
// spheres, capsules and two-box compounds (whose child pairs come and go while
// they tumble) with a kinematic paddle sweeping through it, built twice from the
// same description, must end in the same bits.
#include "platform/runtime/physics/PhysicsJobs.h"

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/runtime/core/Jobs.h"

namespace rt {
namespace {

// One complete Bullet world with all it needs. Member order matters: members are destroyed from
// the last to the first, so bodies go before their shapes, and the world before the solver,
// broadphase, dispatcher and configuration it points to.
struct Pile {
    btDefaultCollisionConfiguration config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRigidBody* paddle = nullptr;

    // The flag changes only the dispatcher and the world class; everything added afterwards is the
    // same and in the same order, since Bullet's results depend on that order.
    explicit Pile(bool split) {
        if (split) {
            dispatcher = std::make_unique<PairDispatcher>(&config);
            world = std::make_unique<IslandWorld>(dispatcher.get(), &broadphase, &solver, &config);
        } else {
            dispatcher = std::make_unique<btCollisionDispatcher>(&config);
            world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver, &config);
        }
        world->setGravity({0, -9.81f, 0});
        Add(0, new btBoxShape({25, 0.5f, 25}), {0, -0.5f, 0});
        paddle = Add(0, new btBoxShape({0.25f, 1, 4}), {-6, 1, 0});
        paddle->setCollisionFlags(paddle->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet would otherwise put the paddle to sleep, and then it would no longer wake the
        // bodies it meets.
        paddle->setActivationState(DISABLE_DEACTIVATION);
        // Six bodies to a level of 0.9, so 70 levels and a top near y 63. Shapes alternate by
        // threes, 140 of each kind.
        for (int i = 0; i < 420; ++i) {
            const btVector3 at(float(i % 6) * 0.8f - 2, 1 + float(i / 6) * 0.9f, float(i % 4) * 0.7f - 1);
            btCollisionShape* shape = nullptr;
            if (i % 3 == 0) {
                shape = new btSphereShape(0.5f);
            } else if (i % 3 == 1) {
                shape = new btCapsuleShape(0.3f, 0.6f);
            } else {
                // A compound does not own its children, so both boxes are kept in shapes. The
                // second sits 0.3 higher, exactly two half heights of 0.15, so they touch.
                auto* two = new btCompoundShape();
                shapes.emplace_back(new btBoxShape({0.3f, 0.15f, 0.15f}));
                two->addChildShape(btTransform::getIdentity(), shapes.back().get());
                shapes.emplace_back(new btBoxShape({0.15f, 0.15f, 0.3f}));
                two->addChildShape(btTransform(btQuaternion::getIdentity(), {0, 0.3f, 0}), shapes.back().get());
                shape = two;
            }
            Add(1, shape, at);
        }
    }
    // Takes ownership of the shape. Mass 0 makes a static body, whose inertia stays zero.
    btRigidBody* Add(float mass, btCollisionShape* shape, btVector3 at) {
        shapes.emplace_back(shape);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world->addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
    std::vector<float> Run() {
        for (int step = 0; step < 240; ++step) {
            // Moves from x -6 to 5.95 over 240 steps, straight through the pile between -2 and 2.
            paddle->setWorldTransform(btTransform(btQuaternion::getIdentity(), {-6 + float(step) * 0.05f, 1, 0}));
            // With 0 substeps Bullet takes exactly one step of the given length and does not
            // interpolate.
            world->stepSimulation(1.f / 50, 0, 1.f / 50);
        }
        std::vector<float> out;
        for (auto& b : bodies) {
            const btTransform& t = b->getWorldTransform();
            out.insert(out.end(), {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(), t.getRotation().w()});
        }
        return out;
    }
    ~Pile() {
        // Bodies are destroyed before the world, whose destructor still visits what it holds, so
        // they are taken out first.
        for (auto& b : bodies) world->removeRigidBody(b.get());
    }
};

TEST(PhysicsJobs, TheSplitStepEndsInBulletsOwnBitsWithAnyNumberOfWorkers) {
    const std::vector<float> stock = Pile(false).Run();
    // Each count gets a fresh pile, and the floats are compared exactly: a different order of
    // summing would already show.
    for (int workers = 1; workers <= jobs::kMaxWorkers; ++workers) {
        jobs::SetWorkers(workers);
        EXPECT_EQ(Pile(true).Run(), stock) << workers << " workers";
    }
    jobs::SetWorkers(jobs::kMaxWorkers);
}

}  // namespace
}  // namespace rt
