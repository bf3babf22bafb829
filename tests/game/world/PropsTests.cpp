// The props spawner in real scenes and physics worlds: where copies land and how
// they turn, which copies are hidden by earlier ones, what happens without areas,
// and the arenas' own spawners (seeded, and clear of the centre and the spawn).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/world/QX_BoundsExtension.h"
#include "game/world/QX_FireLight.h"
#include "game/world/QX_Prop.h"
#include "game/world/QX_PropsManager.h"
#include "platform/runtime/core/Random.h"
#include "platform/runtime/physics/BoxCollider.h"
#include "platform/runtime/render/Light.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

// A prop template: `boxCentre` and `boxSize` give its placement box (none when
// the size is zero), on a child object as the arenas' props have it.
rt::Json PropTemplate(const std::string& name, rt::Vec3 position, rt::Vec3 euler, float minRot, float maxRot,
                      rt::Vec3 boxCentre, rt::Vec3 boxSize) {
    rt::Json prop = {{"type", "QX_Prop"}, {"minRotation", minRot}, {"maxRotation", maxRot}};
    rt::Json t = {{"name", name},
                  {"position", {position.x, position.y, position.z}},
                  {"rotation", {euler.x, euler.y, euler.z}},
                  {"components", rt::Json::array()},
                  {"children", rt::Json::array()}};
    if (boxSize != rt::Vec3(0)) {
        prop["triggerCollider"] = "PlacementBox";
        t["children"].push_back({{"name", "PlacementBox"},
                                 {"components",
                                  {{{"type", "BoxCollider"},
                                    {"isTrigger", true},
                                    {"center", {boxCentre.x, boxCentre.y, boxCentre.z}},
                                    {"size", {boxSize.x, boxSize.y, boxSize.z}}}}}});
    }
    t["components"].push_back(prop);
    return t;
}

class Props : public GameTest {
protected:
    void AddTemplate(const rt::Json& t) { engine->templates().Add(t["name"], t, t["name"].get<std::string>() + ".json"); }

    // A scene with one spawner; `areas` are (centre, size) pairs, `entries` (template, amount).
    QX_PropsManager* Spawn(const std::vector<std::pair<rt::Vec3, rt::Vec3>>& areas,
                           const std::vector<std::pair<std::string, int>>& entries) {
        rt::Json objects = rt::Json::array();
        rt::Json manager = {{"type", "QX_PropsManager"}, {"spawnableAreas", rt::Json::array()}, {"props", rt::Json::array()}};
        for (size_t i = 0; i < areas.size(); ++i) {
            const std::string name = "Area" + std::to_string(i);
            const auto& [c, s] = areas[i];
            objects.push_back({{"name", name},
                               {"layer", "PropArea"},
                               {"position", {c.x, c.y, c.z}},
                               {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {s.x, s.y, s.z}}}}}});
            manager["spawnableAreas"].push_back(name);
        }
        for (const auto& [name, amount] : entries)
            manager["props"].push_back({{"prop", {{"template", name}}}, {"amount", amount}});
        objects.push_back({{"name", "Props"}, {"components", {manager}}});
        engine->scenes().LoadSceneFromJson("PropsScene", {{"objects", objects}}, "props_scene.json");
        QX_PropsManager* m = engine->FindObjectOfType<QX_PropsManager>();
        Run(0.02);  // the spawner places everything when it starts
        return m;
    }
    static std::vector<std::string> Names(const QX_PropsManager& m) {
        std::vector<std::string> out;
        for (const auto& p : m.spawnedProps) out.push_back(p->gameObject().name);
        return out;
    }
};

TEST_F(Props, CopiesKeepTheTemplatesHeightAndTurnAboutTheVerticalOnTopOfItsRotation) {
    const rt::Quat templateRotation = rt::math::Euler(10, 30, 0);
    AddTemplate(PropTemplate("Barrel", {0, 2, 0}, {10, 30, 0}, 90, 90, {}, {}));
    // The area floats high above the ground: only its x and z matter.
    QX_PropsManager* m = Spawn({{{100, 10, 50}, {20, 1, 20}}}, {{"Barrel", 25}});
    ASSERT_EQ(m->totalProps, 25);
    ASSERT_EQ(m->spawnedProps.size(), 25u);
    const rt::Quat expected = rt::math::AngleAxis(90, rt::math::Up) * templateRotation;
    for (const auto& p : m->spawnedProps) {
        const rt::Transform& tf = p->transform();
        EXPECT_FLOAT_EQ(tf.position().y, 2);
        EXPECT_GE(tf.position().x, 90 - 1e-3f);
        EXPECT_LE(tf.position().x, 110 + 1e-3f);
        EXPECT_GE(tf.position().z, 40 - 1e-3f);
        EXPECT_LE(tf.position().z, 60 + 1e-3f);
        EXPECT_GT(std::abs(glm::dot(tf.rotation(), expected)), 0.99999f) << "a fixed 90 degree turn";
        EXPECT_TRUE(p->gameObject().activeSelf()) << "a prop without a placement box is never hidden";
        EXPECT_EQ(tf.parent(), nullptr);
    }
    EXPECT_EQ(engine->Find("SpawnedPropParent"), nullptr) << "the pivots are gone after the frame";
}

TEST_F(Props, EveryAreaReceivesCopiesTheLastOneIncluded) {
    AddTemplate(PropTemplate("Barrel", {0, 0, 0}, {0, 0, 0}, 0, 0, {}, {}));
    // Three areas far apart, 60 copies: each copy is in exactly one, and each area
    // gets some (an empty one here would be a draw that never picks it).
    const float centres[] = {-200, 0, 200};
    QX_PropsManager* m = Spawn({{{centres[0], 0, 0}, {10, 1, 10}}, {{centres[1], 0, 0}, {10, 1, 10}},
                                {{centres[2], 0, 0}, {10, 1, 10}}},
                               {{"Barrel", 60}});
    ASSERT_EQ(m->spawnedProps.size(), 60u);
    int perArea[3] = {};
    for (const auto& p : m->spawnedProps) {
        const rt::Vec3 at = p->transform().position();
        int area = -1;
        for (int i = 0; i < 3; ++i)
            if (std::abs(at.x - centres[i]) <= 5 + 1e-3f && std::abs(at.z) <= 5 + 1e-3f) area = i;
        ASSERT_GE(area, 0) << "a copy outside every area, at " << at.x << ", " << at.z;
        ++perArea[area];
    }
    for (int i = 0; i < 3; ++i) EXPECT_GT(perArea[i], 0) << "area " << i;
}

TEST_F(Props, ACopyIsHiddenOnlyByAnEarlierVisibleCopyAndStillCounts) {
    // Every copy lands on (nearly) the same point, the origin. What touches what is
    // set by where each template's box sits along z (all turns are 0):
    //   A: z 4.5..8, first, so visible
    //   B: z 4..6, holds the point of A's box nearest the origin: hidden
    //   C: z 3..4.2, would hold the point of B's box nearest the origin, but B is hidden
    //   D: no box: never hidden
    //   E: z -1..1, clear of A and C; D has no box to touch
    AddTemplate(PropTemplate("A", {}, {}, 0, 0, {0, 0, 6.25f}, {2, 2, 3.5f}));
    AddTemplate(PropTemplate("B", {}, {}, 0, 0, {0, 0, 5}, {2, 2, 2}));
    AddTemplate(PropTemplate("C", {}, {}, 0, 0, {0, 0, 3.6f}, {2, 2, 1.2f}));
    AddTemplate(PropTemplate("D", {}, {}, 0, 0, {}, {}));
    AddTemplate(PropTemplate("E", {}, {}, 0, 0, {0, 0, 0}, {2, 2, 2}));
    AddTemplate(PropTemplate("Unused", {}, {}, 0, 0, {0, 0, 0}, {2, 2, 2}));
    QX_PropsManager* m =
        Spawn({{{0, 0, 0}, {0.001f, 1, 0.001f}}}, {{"A", 1}, {"Unused", 0}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}});

    const std::vector<std::string> order{"A(Clone)", "B(Clone)", "C(Clone)", "D(Clone)", "E(Clone)"};
    EXPECT_EQ(Names(*m), order) << "amount 0 places nothing";
    EXPECT_EQ(m->totalProps, 5);
    const bool visible[] = {true, false, true, true, true};
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(m->spawnedProps[i]->gameObject().activeSelf(), visible[i]) << order[i];
    for (const auto& p : m->spawnedProps) {
        EXPECT_FALSE(p->triggerCollider) << "placement boxes are removed after the pass";
        EXPECT_TRUE(p->gameObject().GetComponentsInChildren<rt::BoxCollider>(true).empty());
    }
}

TEST_F(Props, BoxesCountOnlyAtThePointNearestTheNewOrigin) {
    // Two boxes that overlap, but not at the point of the other box nearest the origin.
    rt::GameObject* o = engine->CreateObject("Origin");
    o->transform().SetPosition({0, 0, 0});
    const rt::Bounds own = rt::Bounds::FromMinMax({-1, -1, -1}, {3, 1, 1});
    struct Case {
        rt::Bounds target;
        bool clips;
    };
    const Case cases[] = {
        {rt::Bounds::FromMinMax({-5, -1, -5}, {5, 1, 5}), true},      // the origin is inside the other box
        {rt::Bounds::FromMinMax({0.5f, -1, -1}, {2, 1, 1}), true},    // nearest point (0.5, 0, 0) is inside
        {rt::Bounds::FromMinMax({2, -1, 0.5f}, {4, 1, 3}), true},     // nearest point (2, 0, 0.5)
        {rt::Bounds::FromMinMax({2, -1, 1.5f}, {4, 1, 3}), false},    // overlaps in x, nearest point (2, 0, 1.5) outside
        {rt::Bounds::FromMinMax({-4, -1, -1}, {-1.5f, 1, 1}), false}, // disjoint
    };
    for (const Case& c : cases)
        EXPECT_EQ(QX_BoundsExtension::ContainBounds(o->transform(), own, c.target), c.clips)
            << c.target.center.x << " " << c.target.center.z;
}

TEST_F(Props, PropsWithoutAPlacementAreaLogOneErrorAndPlaceNothing) {
    AddTemplate(PropTemplate("Crate", {}, {}, 0, 0, {0, 0, 0}, {2, 2, 2}));
    QX_PropsManager* m = Spawn({}, {{"Crate", 3}});
    EXPECT_EQ(m->totalProps, 0);
    EXPECT_TRUE(m->spawnedProps.empty());
    EXPECT_EQ(engine->Find("Crate(Clone)"), nullptr);
    EXPECT_EQ(log.Count("QX_PropsManager on Props has props to place but no placement area"), 1u);
    EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(Props, NothingListedAndNoAreaIsQuiet) {
    AddTemplate(PropTemplate("Crate", {}, {}, 0, 0, {0, 0, 0}, {2, 2, 2}));
    QX_PropsManager* m = Spawn({}, {{"Crate", 0}});
    EXPECT_EQ(m->totalProps, 0);
    EXPECT_EQ(log.Errors(), 0u);
}

// The arenas' own spawners, loaded as a wave scene loads them.
class ArenaProps : public GameTest {
protected:
    std::vector<rt::Vec3> Placed(const std::string& scene, uint64_t seed, int* hidden = nullptr) {
        engine->random().Seed(seed);
        LoadScene(scene);
        Run(0.04);
        std::vector<rt::Vec3> out;
        QX_PropsManager* m = engine->FindObjectOfType<QX_PropsManager>();
        if (!m) return out;
        if (hidden) *hidden = 0;
        for (const auto& p : m->spawnedProps) {
            out.push_back(p->transform().position());
            if (hidden && !p->gameObject().activeSelf()) ++*hidden;
        }
        return out;
    }
};

TEST_F(ArenaProps, TheSameSeedPlacesTheSamePropsAndAnotherSeedOthers) {
    const auto first = Placed("Level_Wave01", 7);
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(Placed("Level_Wave01", 7), first);
    const auto other = Placed("Level_Wave01", 8);
    ASSERT_EQ(other.size(), first.size());
    EXPECT_NE(other, first);
}

TEST_F(ArenaProps, EveryArenaScattersItsOwnMixAndKeepsTheCentreAndTheSpawnClear) {
    for (const char* scene : {"Level_Wave01", "Level_Wave08", "Level_Wave15"}) {
        int hidden = 0;
        Placed(scene, 3, &hidden);
        QX_PropsManager* m = engine->FindObjectOfType<QX_PropsManager>();
        ASSERT_NE(m, nullptr) << scene;
        EXPECT_GE(m->totalProps, 20) << scene;
        EXPECT_LT(hidden, m->totalProps / 3) << scene << ": most copies find room";
        const rt::Vec3 spawn = Find("SpawnPoint")->transform().position();
        for (const auto& p : m->spawnedProps) {
            if (!p->gameObject().activeSelf()) continue;
            const rt::Vec3 at = p->transform().position();
            EXPECT_GT(glm::length(rt::Vec2(at.x, at.z)), 12) << scene << ": " << p->gameObject().name << " in the centre";
            EXPECT_GT(glm::length(rt::Vec2(at.x - spawn.x, at.z - spawn.z)), 12)
                << scene << ": " << p->gameObject().name << " at the spawn point";
        }
        EXPECT_EQ(log.Errors(), 0u) << scene;
    }
}

TEST_F(ArenaProps, TheTownsAndTheNightsFiresFlickerWithAPointLight) {
    for (const char* scene : {"Level_Wave08", "Level_Wave15"}) {
        Placed(scene, 3);
        const auto fires = engine->FindObjectsOfType<QX_FireLight>();
        EXPECT_GE(fires.size(), 3u) << scene;
        for (QX_FireLight* f : fires) {
            ASSERT_TRUE(f->m_Light) << scene;
            EXPECT_EQ(f->m_Light->type, rt::LightType::Point) << scene;
        }
    }
}

}  // namespace
}  // namespace game::test
