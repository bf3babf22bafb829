// The destruction effects in real physics worlds: the explosion's one impulse per
// body in reach, pieces of structures that only a strike from outside the
// structure sets free, and fire lights that flicker apart until put out.
#include <gtest/gtest.h>

#include <string>

#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/world/QX_ExplosionPhysicsForce.h"
#include "game/world/QX_FireLight.h"
#include "game/world/QX_Fragments.h"
#include "platform/runtime/core/Random.h"
#include "platform/runtime/physics/Physics.h"
#include "platform/runtime/physics/Rigidbody.h"
#include "platform/runtime/render/Light.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

rt::Json Vec(rt::Vec3 v) { return {v.x, v.y, v.z}; }

// A body without gravity or drag; `boxes` are child colliders at those offsets.
rt::Json Body(const std::string& name, rt::Vec3 at, std::vector<rt::Vec3> boxes, const char* layer = "Default",
              rt::Json extra = rt::Json::array()) {
    rt::Json o = {{"name", name},
                  {"layer", layer},
                  {"position", Vec(at)},
                  {"components",
                   {{{"type", "Rigidbody"}, {"mass", 2}, {"useGravity", false}, {"drag", 0}, {"angularDrag", 0}}}},
                  {"children", rt::Json::array()}};
    for (rt::Json& c : extra) o["components"].push_back(c);
    for (size_t i = 0; i < boxes.size(); ++i)
        o["children"].push_back({{"name", name + "Box" + std::to_string(i)},
                                 {"layer", layer},
                                 {"position", Vec(boxes[i])},
                                 {"components", {{{"type", "BoxCollider"}, {"size", {1, 1, 1}}}}}});
    return o;
}

class Destruction : public GameTest {
protected:
    void Load(rt::Json objects) {
        engine->scenes().LoadSceneFromJson("Effects", {{"objects", objects}}, "effects.json");
    }
    rt::Rigidbody* BodyOf(const std::string& name) { return Find(name)->GetComponent<rt::Rigidbody>(); }
};

TEST_F(Destruction, TheExplosionPushesEachBodyInReachOnceAFrameAfterItAppears) {
    rt::Physics::SetGravity(*engine, {0, 0, 0});
    Load({
        // Three colliders of one body inside the sphere, and a twin body with one
        // collider at the same distance on the other side.
        Body("Several", {-5, 0, 0}, {{0, 0, 0}, {0, 0, 1.2f}, {0, 0, -1.2f}}),
        Body("Single", {5, 0, 0}, {{0, 0, 0}}),
        // A body reaching round the centre with colliders only beyond 10 units: its
        // bounds hold the centre, but no collider of it is in reach.
        Body("Wide", {0, 0, 0}, {{0, 0, 14}, {0, 0, -14}}),
    });
    Run(0.04);
    rt::GameObject* blast = engine->CreateObject("Blast");
    blast->AddComponent<QX_ExplosionPhysicsForce>()->explosionForce = 40;

    engine->Frame(0.02);  // starts, waits a frame
    EXPECT_EQ(BodyOf("Single")->velocity(), rt::Vec3(0));
    engine->Frame(0.02);
    const rt::Vec3 single = BodyOf("Single")->velocity(), several = BodyOf("Several")->velocity();
    EXPECT_GT(single.x, 1) << "pushed away from the centre";
    EXPECT_GT(single.y, 0) << "and lifted by the upward modifier";
    EXPECT_NEAR(several.x, -single.x, 1e-3) << "one impulse, not one per collider";
    EXPECT_NEAR(several.y, single.y, 1e-3);
    // strength x (1 - distance / radius) / mass along the push, distance to the nearest face
    EXPECT_NEAR(glm::length(single), 40 * (1 - 4.5f / 10) / 2, 1e-2);
    EXPECT_EQ(BodyOf("Wide")->velocity(), rt::Vec3(0)) << "no collider in reach, no push";

    Run(0.2);
    EXPECT_NEAR(glm::length(BodyOf("Single")->velocity()), glm::length(single), 1e-3) << "it acts once";
}

TEST_F(Destruction, TheWreckedVehiclesExplosionThrowsTheZombiesAroundIt) {
    LoadScene("Level_Wave01");
    Run(0.04);
    QX_PlayerManager* vehicle = QX_GamePlayManager::Instance(*engine)->playerVehicle.Get();
    ASSERT_NE(vehicle, nullptr);
    const rt::Transform& v = vehicle->transform();
    const rt::Vec3 at = v.position() + v.right() * 3.0f;
    rt::GameObject* zombie = engine->Instantiate(engine->templates().Get("Zombie_Walker"), {at.x, 0, at.z}, rt::Quat(1, 0, 0, 0));
    Run(0.5);  // the zombie settles on the ground
    vehicle->ChangeArmor(-1000);
    vehicle->ChangeHP(-1000);
    Run(0.1);
    const rt::Vec3 push = zombie->GetComponent<rt::Rigidbody>()->velocity();
    EXPECT_GT(glm::dot(push, v.right()), 1) << "thrown away from the wreck";
    EXPECT_NE(engine->FindObjectOfType<QX_ExplosionPhysicsForce>(), nullptr) << "the explosion effect carries the push";
}

// A piece of a structure and what strikes it.
class Fragments : public Destruction {
protected:
    rt::Json Piece(const std::string& name, rt::Vec3 at) {
        return Body(name, at, {{0, 0, 0}}, "Fragment", {{{"type", "QX_Fragments"}}});
    }
    QX_Fragments* PieceOf(const std::string& name) { return Find(name)->GetComponent<QX_Fragments>(); }
};

TEST_F(Fragments, APieceIsReleasedOnlyWhenStruckFastEnoughByWhatIsNotAPiece) {
    struct Case {
        const char* layer;
        float speed;
        bool released;
    };
    const Case cases[] = {{"Default", 0.04f, false}, {"Default", 0.05f, true}, {"Player", 3, true},
                          {"Fragment", 3, false}};
    for (const Case& c : cases) {
        rt::Physics::SetGravity(*engine, {0, 0, 0});
        // The striker starts just short of the piece and closes in at its speed.
        Load({Piece("Piece", {0, 0, 0}), Body("Striker", {-1.005f, 0, 0}, {{0, 0, 0}}, c.layer)});
        rt::Rigidbody* striker = BodyOf("Striker");
        if (std::string(c.layer) == "Fragment") striker->gameObject().AddComponent<QX_Fragments>()->rigid->SetIsKinematic(false);
        striker->SetVelocity({c.speed, 0, 0});
        QX_Fragments* piece = PieceOf("Piece");
        EXPECT_TRUE(piece->rigid->isKinematic()) << "frozen when created";
        Run(0.5);
        EXPECT_EQ(piece->released(), c.released) << c.layer << " at " << c.speed;
    }
}

TEST_F(Fragments, AStructureStandsByItselfAndAReleasedPieceFallsOnItsNeighboursWithoutFreeingThem) {
    // A column of two pieces over the ground: the lower one struck free falls, the
    // upper one stays where it hangs although the lower one falls away under it.
    Load({
        {{"name", "Ground"}, {"layer", "Ground"}, {"position", {0, -0.5, 0}},
         {"components", {{{"type", "BoxCollider"}, {"size", {20, 1, 20}}}}}},
        Piece("Low", {0, 0.5f, 0}),
        Piece("High", {0, 1.5f, 0}),
        Piece("Beside", {0, 0.5f, 1.0f}),
    });
    for (const char* name : {"Low", "High", "Beside"}) BodyOf(name)->SetUseGravity(true);
    Run(2);
    for (const char* name : {"Low", "High", "Beside"}) {
        EXPECT_FALSE(PieceOf(name)->released()) << name << " stands by itself";
        EXPECT_NEAR(Find(name)->transform().position().y, std::string(name) == "High" ? 1.5f : 0.5f, 1e-4);
    }
    // The low piece is set free and knocked sideways into its neighbour.
    PieceOf("Low")->rigid->SetIsKinematic(false);
    BodyOf("Low")->SetVelocity({0, 0, 2});
    Run(1);
    EXPECT_FALSE(PieceOf("Beside")->released()) << "struck by another piece";
    EXPECT_FALSE(PieceOf("High")->released());
    EXPECT_NEAR(Find("High")->transform().position().y, 1.5f, 1e-4);
}

TEST_F(Fragments, AThrownObjectFlyingThroughAPieceSetsItFreeAndAZombieWalkingIntoItDoesNot) {
    // A bone thrown along +z through one piece, and a body on the zombies' layer
    // pushed along +z into the other.
    Load({Piece("Hit", {0, 1, 6}), Piece("Walked", {8, 1, 3}), Body("Zombie", {8, 1, 0}, {{0, 0, 0}}, "Enemy")});
    for (const char* name : {"Hit", "Walked"}) BodyOf(name)->SetUseGravity(true);
    engine->Instantiate(engine->templates().Get("Projectile_Bone"), {0, 1, 0}, rt::Quat(1, 0, 0, 0));
    rt::Rigidbody* zombie = BodyOf("Zombie");
    for (int i = 0; i < 100; ++i) {
        zombie->SetVelocity({0, 0, 3});
        engine->Frame(0.02);
    }
    EXPECT_TRUE(PieceOf("Hit")->released());
    EXPECT_LT(Find("Hit")->transform().position().y, 0.5f) << "falls once free";
    EXPECT_FALSE(PieceOf("Walked")->released()) << "zombies do not meet pieces";
    EXPECT_GT(zombie->transform().position().z, 4.5f) << "the zombie walked through the piece's place";
}

TEST_F(Destruction, FireLightsFlickerApartWithinTheirBoundsUntilPutOut) {
    engine->random().Seed(5);
    rt::Json fire = {{"name", "Fire"},
                     {"children",
                      {{{"name", "Light"},
                        {"position", {0, 1, 0}},
                        {"components", {{{"type", "Light"}, {"intensity", 2}}, {{"type", "QX_FireLight"}}}}}}}};
    rt::Json other = fire;
    other["name"] = "Other";
    Load({fire, other});
    QX_FireLight* a = Find("Fire")->GetComponentInChildren<QX_FireLight>();
    QX_FireLight* b = Find("Other")->GetComponentInChildren<QX_FireLight>();
    engine->Frame(0.02);
    EXPECT_NE(a->m_Rnd, b->m_Rnd);
    for (QX_FireLight* f : {a, b}) {
        EXPECT_GE(f->m_Rnd, 0);
        EXPECT_LE(f->m_Rnd, 100);
        EXPECT_EQ(f->m_Light.Get(), f->GetComponent<rt::Light>());
    }
    float lowest = 2, highest = 0, apart = 0;
    for (int i = 0; i < 200; ++i) {
        engine->Frame(0.02);
        const float t = float(engine->time().now());
        EXPECT_FLOAT_EQ(a->m_Light->intensity, 2 * rt::math::PerlinNoise(a->m_Rnd + t, a->m_Rnd + 1 + t));
        const rt::Vec3 p = a->transform().localPosition();
        EXPECT_FLOAT_EQ(p.y, 1 + rt::math::PerlinNoise(a->m_Rnd + 2 + 2 * t, a->m_Rnd + 3 + 2 * t) - 0.5f);
        EXPECT_LE(glm::length(p - rt::Vec3(0, 1, 0)), std::sqrt(3.0f) * 0.5f);
        lowest = std::min(lowest, a->m_Light->intensity);
        highest = std::max(highest, a->m_Light->intensity);
        apart = std::max(apart, std::abs(a->m_Light->intensity - b->m_Light->intensity));
    }
    EXPECT_GT(highest - lowest, 0.3f) << "it flickers";
    EXPECT_GT(apart, 0.1f) << "two fires lit together flicker differently";

    // Put out through a design-time binding, by name.
    a->gameObject().SendMessage("Extinguish");
    const rt::Vec3 last = a->transform().localPosition();
    Run(0.5);
    EXPECT_FALSE(a->m_Burning);
    EXPECT_FALSE(a->m_Light->enabled());
    EXPECT_EQ(a->transform().localPosition(), last) << "the light keeps its last place";
    EXPECT_TRUE(b->m_Burning);
}

}  // namespace
}  // namespace game::test
