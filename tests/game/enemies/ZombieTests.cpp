/*
 * Puts single zombies and thrown bones into a live arena and checks both directions of harm: what
 * the vehicle's rams and damage calls do to a zombie, and what blows and projectiles do to the
 * vehicle. A test places a zombie from its template, overwrites the fields that matter for the
 * case, then either steps the engine or calls into the zombie directly. Results seen straight
 * after a call must come from that call alone; those after Run also depend on the frames passed.
 * The vehicle is shared by all cases of a looping test, so its health or strength is set again for
 * each case and the old zombie is destroyed first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/enemies/QX_Enemy.h"
#include "game/enemies/QX_ThrowedObject.h"
#include "game/enemies/QX_WaveManager.h"
#include "game/presentation/QX_UIPoints.h"
#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "game/session/QX_Waves.h"
#include "platform/runtime/physics/Collider.h"
#include "platform/runtime/physics/Collision.h"
#include "platform/runtime/render/Animator.h"
#include "platform/runtime/render/FigureBounds.h"
#include "platform/runtime/render/MeshRenderer.h"
#include "platform/runtime/ui/Slider.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

class Zombies : public ArenaTest {
protected:
    // A zombie of `kind` `distance` units in front of the vehicle, facing it.
    QX_Enemy* Place(const char* kind, float distance) {
        rt::Transform& v = vehicle->transform();
        // Only x and z of this point are used. The zombie stands at height 0 whatever the height
        // of the vehicle.
        const rt::Vec3 at = v.position() + v.forward() * distance;
        rt::GameObject* z = engine->Instantiate(engine->templates().Get(kind), rt::Vec3(at.x, 0, at.z),
                                            rt::math::LookRotation(-v.forward()));
        return z->GetComponent<QX_Enemy>();
    }
    void Ram(QX_Enemy* zombie, float speedKmh) {
        // No frame runs between this line and the dispatch, so the zombie's collision handler
        // meets exactly this speed. The contact is delivered by hand, without the bodies having to
        // touch, and carries just the collider and the object.
        vehicle->speed = speedKmh;
        rt::Collision c;
        c.collider = vehicle->GetComponentInChildren<rt::Collider>();
        c.gameObject = &vehicle->gameObject();
        rt::ContactDispatch::CollisionEnter(*zombie, c);
    }
};

// The renderer passes a figure out of view over whole: a part of a zombie outside
// its figure's bounds would go undrawn at the edge of the view. Every kind of
// zombie plays every state of its animator, from each one's start to well past
// its end, and each part's bounding sphere (the shape's, as the renderer takes
// it) must stay inside.
TEST_F(Zombies, EveryPartStaysWithinTheFigureBoundsInEveryAnimatorState) {
    for (const char* kind : {"Zombie_Walker", "Zombie_Runner", "Zombie_Brute", "Zombie_Thrower"}) {
        auto* bounds = Place(kind, 30)->GetComponentInChildren<rt::FigureBounds>();
        ASSERT_NE(bounds, nullptr) << kind;
        auto* animator = bounds->GetComponent<rt::Animator>();
        ASSERT_NE(animator, nullptr) << kind;
        // Only the first layer's states are played.
        for (const rt::AnimatorState& state : animator->layers.get().front().states) {
            animator->Play(state.name);
            float worst = 0;
            std::string where;
            // 150 steps of 1/30 s give each state five seconds. The animator is advanced by hand
            // with no engine frame in between, so the zombie's own behaviour cannot switch to
            // another state midway.
            for (int step = 0; step < 150; ++step) {
                animator->Advance(1 / 30.0f);
                const rt::Mat4& w = bounds->transform().localToWorld();
                const rt::Vec3 centre = rt::Vec3(w * rt::Vec4(bounds->center, 1));
                // The length of one axis stands for the scale of the whole figure, which holds for
                // uniform scaling. Dividing by it below turns world distances into the units of
                // the bounds' own radius.
                const float scale = glm::length(rt::Vec3(w[0]));
                for (rt::MeshRenderer* r : bounds->gameObject().GetComponentsInChildren<rt::MeshRenderer>()) {
                    const rt::Mat4 m = r->transform().localToWorld() * r->shapeMatrix();
                    // Half the diagonal of a unit box after the matrix: its first three columns
                    // are the box's edges. Edges of 1, 2 and 2 give 0.5 * sqrt(9) = 1.5.
                    const float radius = 0.5f * std::sqrt(glm::dot(rt::Vec3(m[0]), rt::Vec3(m[0])) +
                                                          glm::dot(rt::Vec3(m[1]), rt::Vec3(m[1])) +
                                                          glm::dot(rt::Vec3(m[2]), rt::Vec3(m[2])));
                    const float reach = (glm::length(rt::Vec3(m[3]) - centre) + radius) / scale;
                    if (reach > worst) worst = reach, where = r->gameObject().name;
                }
            }
            EXPECT_LE(worst, bounds->radius) << kind << ", " << state.name << ": " << where;
        }
    }
}

TEST_F(Zombies, RamsHurtFromTwentyKilometresAnHourInProportionToSpeed) {
    // The expected damage is the strength times speed / 50, cut to nothing below 20 km/h. With a
    // strength of 5, 20 km/h takes 2 and 100 km/h takes 10, while 19.9 takes 0 and not 1.99.
    struct Case {
        float speed, damage;
    };
    // A ram strength that leaves a Walker standing even at 100 km/h.
    const Case cases[] = {{19.9f, 0}, {20, 0.4f * 5}, {50, 5}, {100, 2 * 5}};
    for (const Case& c : cases) {
        QX_Enemy* z = Place("Zombie_Walker", 30);
        const float hp = z->hp;
        EXPECT_FALSE(z->healthBarShown()) << "no bar at full health";
        vehicle->damage = 5;
        Ram(z, c.speed);
        EXPECT_NEAR(hp - z->hp, c.damage, 1e-3) << c.speed << " km/h";
        EXPECT_EQ(z->isDown(), c.damage > 0) << "a ram knocks the zombie down";
        EXPECT_NEAR(z->healthBar()->value(), z->hp, 1e-3);
        EXPECT_EQ(z->healthBarShown(), c.damage > 0) << "a hurt zombie shows its bar";
        engine->Destroy(&z->gameObject());
        // A step passes so that the destroyed zombie is out of the way before the next one is
        // placed on the same spot.
        Run(0.02);
    }
}

TEST_F(Zombies, ABlowLandsUnlessTheZombieIsHitDuringTheFirstHalfOfItsAttack) {
    for (bool hitEarly : {false, true}) {
        QX_Enemy* z = Place("Zombie_Walker", 1.5f);
        z->attackDamage = 10;
        // A lower factor of 1 leaves no spread, so a blow takes exactly 10 and the health can be
        // compared without a tolerance.
        z->randomizeAttackDamage = 1;
        vehicle->hp = 100;
        // Stops at the first step in which the attack is seen, so the hit below falls in its early
        // half.
        ASSERT_TRUE(RunUntil([&] { return z->isAttacking(); }, 2)) << "the zombie attacks in reach";
        if (hitEarly) z->Damage(1);
        // Long enough for the blow to land, and short enough for no second one: that would leave
        // 80 instead of 90.
        Run(z->attackRate + 0.1);
        EXPECT_EQ(vehicle->hp, hitEarly ? 100 : 90) << (hitEarly ? "hit early: the blow is lost" : "the blow lands");
        engine->Destroy(&z->gameObject());
        Run(0.02);
    }
}

TEST_F(Zombies, EachBlowIsDrawnBetweenTheLowerFactorAndFullDamage) {
    QX_Enemy* z = Place("Zombie_Walker", 1.5f);
    z->attackDamage = 10;
    z->randomizeAttackDamage = 0.5f;
    vehicle->hp = 100;
    std::vector<float> blows;
    float before = vehicle->hp;
    // Steps of 0.02 s keep blows apart, so each drop in health is one blow. Six blows of at most
    // 10 take no more than 60 of the 100 health, so the vehicle outlasts the sampling.
    for (double t = 0; t < 8 * z->attackRate && blows.size() < 6; t += 0.02) {
        Run(0.02);
        if (vehicle->hp < before) blows.push_back(before - vehicle->hp);
        before = vehicle->hp;
    }
    ASSERT_GE(blows.size(), 5u) << "the zombie keeps attacking in reach";
    for (float blow : blows) {
        EXPECT_GE(blow, 5 - 1e-3f);
        EXPECT_LE(blow, 10 + 1e-3f);
    }
    const auto [least, most] = std::minmax_element(blows.begin(), blows.end());
    EXPECT_GT(*most - *least, 0.5f) << "each blow is drawn anew, not always the same";
}

TEST_F(Zombies, TheKillsPointsReachTheScoreAndTheWavesPayoutExactly) {
    const int coins = QX_API::GetCurrency();
    const float score = vehicle->currentScore;
    // Coins, score and bonus are read before the kills, so nothing the win changes can slip into
    // the expected sum.
    const int bonus = QX_Waves::Instance()->wave.at(size_t(QX_API::GetLatestWave())).waveCompletedPoints;
    QX_Enemy* first = Place("Zombie_Walker", 20);
    QX_Enemy* second = Place("Zombie_Runner", 25);
    first->points = 37;
    second->points = 25;
    Run(0.04);  // the zombies find the vehicle in their first frame
    QX_WaveManager& wave = *QX_WaveManager::Instance(*engine);
    // Set relative to the kills so far, so the first death leaves one zombie to go and the second
    // completes the wave.
    wave.totalEnemies = wave.killedEnemies + 2;  // these two are the wave's last
    first->Damage(first->hp + 1);
    EXPECT_FALSE(QX_GamePlayManager::Instance(*engine)->HasFinished());
    // No frame runs after this, so the points, the win and the payout all have to happen within
    // the call.
    second->Damage(second->hp + 1);
    EXPECT_FLOAT_EQ(vehicle->currentScore, score + 62) << "each kill adds its points";
    ASSERT_TRUE(QX_GamePlayManager::Instance(*engine)->HasFinished()) << "the last zombie's death wins the wave";
    EXPECT_EQ(QX_API::GetCurrency(), coins + int(score) + 62 + bonus) << "the points and the wave's bonus";
}

TEST_F(Zombies, DamageShowsALabelEachTimeAndStartsOneKnockDown) {
    QX_Enemy* z = Place("Zombie_Walker", 20);
    Run(0.04);  // the zombie finds the vehicle in its first frame
    // The labels of one zombie's hits merge into one total; the kill's points have their own.
    const auto totals = [&] {
        std::vector<std::pair<bool, int>> out;
        for (QX_UIPoints* l : engine->FindObjectsOfType<QX_UIPoints>())
            if (!l->gameObject().IsPendingDestroy()) out.push_back({l->isScore(), l->total()});
        // The order in which labels are found does not matter: false sorts before true, which puts
        // the hit total ahead of the kill's points.
        std::sort(out.begin(), out.end());
        return out;
    };
    // 3.4 rounds down and 2.6 rounds up, 3 each. Cutting off the fractions would show 5.
    z->Damage(3.4f);
    z->Damage(2.6f);
    EXPECT_TRUE(z->isDown());
    EXPECT_EQ(totals(), (std::vector<std::pair<bool, int>>{{false, 3 + 3}})) << "each hit rounded, then added";
    EXPECT_TRUE(z->healthBarShown());
    // The label counts the whole 1000, not just the health that was left: 6 + 1000 = 1006.
    z->Damage(1000);
    EXPECT_TRUE(z->hasDied());
    EXPECT_FALSE(z->healthBarShown()) << "no bar over a corpse";
    z->Damage(1);  // ignored after death
    EXPECT_EQ(totals(), (std::vector<std::pair<bool, int>>{{false, 1006}, {true, z->points}})) << "three hits and the kill's points";
}

TEST_F(Zombies, AProjectilePassesThroughZombiesAndHurtsTheVehicleOnce) {
    // Zombies stand in the flight path; the bone flies from 12 units out at the vehicle.
    QX_Enemy* blocker = Place("Zombie_Brute", 6);
    // Holds the zombie halfway along the bone's path.
    blocker->moveSpeed = 0;
    rt::Transform& v = vehicle->transform();
    const rt::Vec3 from = v.position() + v.forward() * 12.0f + rt::Vec3(0, 0.4f, 0);
    rt::GameObject* bone = engine->Instantiate(engine->templates().Get("Projectile_Bone"), from,
                                           rt::math::LookRotation(-v.forward()));
    bone->GetComponent<QX_ThrowedObject>()->damage = 7;
    // The reference turns false once the object is destroyed, which the plain pointer could not
    // tell.
    rt::Ref<rt::GameObject> boneRef(bone);
    vehicle->hp = 100;
    // Well short of the roughly three seconds a bone lives, so its absence now means that it hit
    // and did not time out.
    Run(1.5);
    EXPECT_FALSE(boneRef) << "spent on the vehicle";
    EXPECT_EQ(vehicle->hp, 93);
    EXPECT_FALSE(blocker->isDown()) << "zombies are not hurt by bones";
}

TEST_F(Zombies, AMissedProjectileVanishesAfterItsLifetime) {
    rt::GameObject* bone = engine->Instantiate(engine->templates().Get("Projectile_Bone"), rt::Vec3(0, 1, 30),
                                           rt::math::Euler(0, 90, 0));
    rt::Ref<rt::GameObject> ref(bone);
    // The two runs bracket the lifetime: still there at 2.9 s, gone by 3.1 s.
    Run(2.9);
    EXPECT_TRUE(ref);
    Run(0.2);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace game::test
