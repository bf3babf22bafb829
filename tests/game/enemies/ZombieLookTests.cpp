#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/enemies/QX_BloodPool.h"
#include "game/enemies/QX_Enemy.h"
#include "game/enemies/QX_ZombieLook.h"
#include "game/session/QX_GamePlayManager.h"
#include "platform/runtime/render/MeshRenderer.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

const char* const kKinds[] = {"Zombie_Walker", "Zombie_Runner", "Zombie_Brute", "Zombie_Thrower"};

class ZombieLooks : public GameTest {
protected:
    void SetUp() override {
        LoadScene("Level_Wave01");
        Run(0.04);
    }
    // `count` zombies of `kind` in a row far from the vehicle, started.
    std::vector<QX_Enemy*> Spawn(const char* kind, int count) {
        std::vector<QX_Enemy*> out;
        for (int i = 0; i < count; ++i) {
            rt::GameObject* z = engine->Instantiate(engine->templates().Get(kind), rt::Vec3(-20 + 2.5f * float(i), 0, 40),
                                                rt::math::Euler(0, 180, 0));
            out.push_back(z->GetComponent<QX_Enemy>());
        }
        Run(0.02);
        return out;
    }
    static QX_ZombieLook* LookOf(QX_Enemy* z) { return z->GetComponentInChildren<QX_ZombieLook>(); }
    static rt::Color ColourAt(QX_ZombieLook* look, const std::string& path) {
        return look->transform().Find(path)->gameObject().GetComponent<rt::MeshRenderer>()->color();
    }
    static bool Near(const rt::Color& c, const rt::Color& base, float shade) {
        const float got[] = {c.r, c.g, c.b}, want[] = {base.r, base.g, base.b};
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - want[i]) > want[i] * shade + 1e-4f) return false;
        return true;
    }
};

// Every part a slot names wears one colour, a shade of one in the slot's list, and
// a dozen copies of one kind do not all look alike.
TEST_F(ZombieLooks, EveryKindDressesItsCopiesFromItsSlotsAndADozenRarelyShareAnOutfit) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        std::set<std::vector<float>> outfits;
        for (QX_Enemy* z : Spawn(kind, 12)) {
            QX_ZombieLook* look = LookOf(z);
            ASSERT_NE(look, nullptr);
            ASSERT_GE(look->slots.size(), 3u);
            std::vector<float> outfit;
            for (const QX_ZombieLookSlot& slot : look->slots) {
                ASSERT_FALSE(slot.parts.empty());
                const rt::Color worn = ColourAt(look, slot.parts[0]);
                for (const std::string& part : slot.parts)
                    EXPECT_EQ(ColourAt(look, part), worn) << part << " differs from the rest of its slot";
                EXPECT_TRUE(std::any_of(slot.colors.begin(), slot.colors.end(),
                                        [&](const rt::Color& c) { return Near(worn, c, look->shade); }))
                    << slot.parts[0] << " wears a colour that is not in its slot";
                outfit.insert(outfit.end(), {worn.r, worn.g, worn.b});
            }
            outfits.insert(outfit);
        }
        EXPECT_GE(outfits.size(), 10u) << "copies should rarely share an outfit";
    }
    EXPECT_FALSE(log.Contains("for its look")) << "a slot names a part without a mesh";
}

// The look is drawn from where and in which order a copy was spawned: a run that
// spawns the same copies at the same places dresses them the same way.
TEST_F(ZombieLooks, TheSameSpawnsInANewEngineWearTheSameOutfits) {
    auto outfits = [&] {
        std::vector<uint64_t> seeds;
        std::vector<rt::Color> shirts;
        for (QX_Enemy* z : Spawn("Zombie_Walker", 6)) {
            seeds.push_back(LookOf(z)->lookSeed());
            shirts.push_back(ColourAt(LookOf(z), "Hips/Torso"));
        }
        return std::pair(seeds, shirts);
    };
    const auto first = outfits();
    engine.reset();
    engine = BuildEngine(TestOptions(dataDir));
    SetUp();
    EXPECT_EQ(outfits(), first);
}

// A killed zombie's dying clip spills its pool as the body lands; the pool stays
// when the body is removed, then shrinks away and is gone.
TEST_F(ZombieLooks, ADeadZombieLeavesABloodPoolThatOutlivesTheBodyAndThenDriesUp) {
    QX_Enemy* zombie = Spawn("Zombie_Walker", 1)[0];
    rt::Ref<rt::GameObject> body = &zombie->gameObject();
    QX_ZombieLook* look = LookOf(zombie);
    rt::Ref<rt::GameObject> pool = look->bloodPool;
    ASSERT_TRUE(pool);
    EXPECT_FALSE(pool->activeSelf()) << "no pool before death";
    zombie->Damage(zombie->hp + 1);
    ASSERT_TRUE(RunUntil([&] { return pool->activeSelf(); }, 3)) << "the dying clip spills the pool";
    EXPECT_EQ(pool->transform().parent(), nullptr);
    EXPECT_LT(pool->transform().position().y, 0.1f) << "the pool lies on the ground";
    const float spread = pool->GetComponent<QX_BloodPool>()->spreadTime;
    Run(spread + 0.1);
    const rt::Vec3 full = pool->transform().localScale();
    ASSERT_TRUE(RunUntil([&] { return !body; }, 10)) << "the body is removed";
    ASSERT_TRUE(pool) << "the pool outlives the body";
    EXPECT_EQ(pool->transform().localScale(), full);
    look = nullptr;
    EXPECT_TRUE(RunUntil([&] { return !pool; }, 30)) << "the pool dries up";
}

}  // namespace
}  // namespace game::test
