// Feedback of a wave on its real scenes: floating numbers that merge where they
// would cover each other, points told from damage; the arrows at the screen's
// edge towards the last zombies out of view; the red edge of a hurt vehicle and
// the marker that keeps the vehicle in view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/enemies/HitFlash.h"
#include "game/enemies/QX_Enemy.h"
#include "game/enemies/QX_WaveManager.h"
#include "game/presentation/DamageEdge.h"
#include "game/presentation/OffscreenArrows.h"
#include "game/presentation/PlayerMarker.h"
#include "game/presentation/QX_UIPoints.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/render/Camera.h"
#include "platform/runtime/render/MeshRenderer.h"
#include "platform/runtime/ui/Canvas.h"
#include "platform/runtime/ui/Image.h"
#include "platform/runtime/ui/Text.h"
#include "platform/runtime/ui/UiSystem.h"
#include "tests/game/GameTest.h"

namespace game::test {
namespace {

// Fixture for the feedback tests. It makes labels through the same template and messages as the
// game, then reads back which of them still show. The vehicle and the engine come from the arena
// fixture it extends.
class Feedback : public ArenaTest {
protected:
    // A label made as the vehicle (points) or a zombie (damage) makes one.
    void Label(bool points, rt::Vec3 at, int amount) {
        // ShowAsScore goes out before Display, so the label already counts as points when its
        // amount arrives. Without that message it stays a damage label.
        rt::GameObject* label = engine->Instantiate(engine->templates().Get("QX_UIPoints"), at, rt::Quat{1, 0, 0, 0});
        if (points) label->SendMessage("ShowAsScore");
        label->SendMessage("Display", amount);
    }
    // The texts of the labels still shown, sorted.
    std::vector<std::string> ShownLabels() {
        // A label that was merged into another may still exist while its destruction is pending,
        // so inactive and pending ones are skipped. The texts sort as strings, which is why the
        // expected lists put "+10" before "10", "+3" before "-5" and "10" before "6".
        std::vector<std::string> out;
        for (QX_UIPoints* l : engine->FindObjectsOfType<QX_UIPoints>())
            if (l->isActiveAndEnabled() && !l->gameObject().IsPendingDestroy())
                out.push_back(l->gameObject().GetComponentsInChildren<rt::Text>().back()->text);
        std::sort(out.begin(), out.end());
        return out;
    }
    // An object of the gameplay panel, which is hidden until play.
    rt::GameObject* InGamePlay(const std::string& name) {
        // The path is looked up from the canvas's transform, which reaches children of the hidden
        // panel too. A wrong name gives null, which the callers assert on, but the canvas itself
        // must exist.
        rt::Transform* t = Find("Canvas")->transform().Find("GamePlay/" + name);
        return t ? &t->gameObject() : nullptr;
    }
    // Takes hidden labels as well, then runs a frame so that the destruction is done before the
    // next case. A label left over would merge with that case's numbers.
    void ClearLabels() {
        for (QX_UIPoints* l : engine->FindObjectsOfType<QX_UIPoints>(true)) engine->Destroy(&l->gameObject());
        Run(0.02);
    }
};

// Each case plays its steps in order, one frame apart, and compares the labels left at the end.
// The labels are cleared between cases, so every case starts from an empty scene.
TEST_F(Feedback, NumbersThatWouldCoverEachOtherMergeIntoOneTotal) {
    struct Step {
        bool points;
        rt::Vec3 at;
        int amount;
    };
    // The expected texts must be listed in string order, because ShownLabels sorts what it finds.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> shown;
    };
    // In the nearest-label case the 2 lands 2.5 from the 4 and 0.5 from the 7, so it joins the 7
    // and shows 9, while the 4 and the 7, 3 apart, stay separate. The crowd adds up as 15 + 10 + 5
    // + 10 + 6 = 46. Points merge even at 6 apart, a distance at which damage numbers would not.
    const Case cases[] = {
        {"hits on one zombie add up", {{false, {0, 0, 0}, 10}, {false, {0.5f, 0, 0}, 5}}, {"15"}},
        {"hits far apart stay apart", {{false, {0, 0, 0}, 10}, {false, {5, 0, 0}, 6}}, {"10", "6"}},
        {"a hit joins the nearest label", {{false, {0, 0, 0}, 4}, {false, {3, 0, 0}, 7}, {false, {2.5f, 0, 0}, 2}}, {"4", "9"}},
        {"a crowd's hits read as one number",
         {{false, {0, 0, 0}, 15}, {false, {0.4f, 0, 0}, 10}, {false, {0.8f, 0, 0.3f}, 5}, {false, {1.1f, 0, 0}, 10}, {false, {1.4f, 0, 0.2f}, 6}},
         {"46"}},
        {"points read with a plus and add up wherever scored", {{true, {0, 0, 0}, 10}, {true, {6, 0, 0}, 10}}, {"+20"}},
        {"points and damage never merge", {{true, {0, 0, 0}, 10}, {false, {0, 0, 0}, 10}}, {"+10", "10"}},
        {"a loss is not netted against a gain", {{true, {0, 0, 0}, 3}, {true, {0, 0, 0}, -5}}, {"+3", "-5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Step& s : c.steps) {
            // All steps share the same shift of 20 along z from the vehicle, so the distances
            // between labels are those in the table.
            Label(s.points, vehicle->transform().position() + s.at + rt::Vec3(0, 0, 20), s.amount);
            engine->Frame(0.02);
        }
        EXPECT_EQ(ShownLabels(), c.shown);
        ClearLabels();
    }
}

// Both labels are made at the same spot, so any difference in height, size or colour comes from
// their kind alone.
TEST_F(Feedback, PointsAreGoldAboveTheVehicleAndDamageSmallerAndWhite) {
    // The expected colours are read from the template, so a retuned colour needs no change here.
    const QX_UIPoints& style = *engine->templates().Get("QX_UIPoints").GetComponent<QX_UIPoints>();
    const rt::Vec3 at = vehicle->transform().position();
    Label(true, at, 10);
    Label(false, at, 10);
    Run(0.1);
    const QX_UIPoints *points = nullptr, *damage = nullptr;
    // The conditional yields one of the two pointers itself, so the assignment fills points or
    // damage by the label's kind. If the two had merged or one had vanished, a pointer would stay
    // null and the assertion below would stop the test.
    for (QX_UIPoints* l : engine->FindObjectsOfType<QX_UIPoints>()) (l->isScore() ? points : damage) = l;
    ASSERT_TRUE(points && damage);
    EXPECT_EQ(points->gameObject().GetComponentsInChildren<rt::Text>().back()->color, style.scoreColor);
    EXPECT_EQ(damage->gameObject().GetComponentsInChildren<rt::Text>().back()->color, style.damageColor);
    // Height and scale are compared on the label's canvas, the part that carries the number,
    // rather than on the label object's own transform.
    const auto canvasOf = [](const QX_UIPoints* l) { return &l->GetComponentInChildren<rt::Canvas>()->transform(); };
    EXPECT_GT(canvasOf(points)->position().y, canvasOf(damage)->position().y) << "points float higher";
    EXPECT_LT(canvasOf(damage)->lossyScale().x, canvasOf(points)->lossyScale().x) << "damage numbers are smaller";
    EXPECT_GT(canvasOf(damage)->position().y, at.y + 2) << "and rise from where they were made";
}

// Follows one zombie through a light hit and then a deadly one, so that the flash, its end and the
// labels of both hits can be checked in turn.
TEST_F(Feedback, AKillShowsItsDamageAndItsPointsAndTheZombieFlashes) {
    rt::Transform& v = vehicle->transform();
    QX_Enemy* z = engine->Instantiate(engine->templates().Get("Zombie_Walker"), v.position() + v.forward() * 20.0f,
                                  rt::Quat{1, 0, 0, 0})
                      ->GetComponent<QX_Enemy>();
    Run(0.04);
    std::vector<rt::MeshRenderer*> parts = z->gameObject().GetComponentsInChildren<rt::MeshRenderer>();
    ASSERT_FALSE(parts.empty());
    std::vector<rt::Color> own;
    // The glow of every part is noted before the first hit, because the flash overwrites it and
    // must restore each part to its own value.
    for (rt::MeshRenderer* p : parts) own.push_back(p->emission());
    z->Damage(4);
    HitFlash* flash = z->GetComponent<HitFlash>();
    ASSERT_NE(flash, nullptr) << "the first hit brings its flash";
    EXPECT_TRUE(flash->flashing());
    EXPECT_GT(parts.front()->emission().r, own.front().r + 0.5f) << "the body glows at the hit";
    // Waits just past the flash's own length, however it is tuned, before the glow is compared.
    Run(flash->duration + 0.1);
    EXPECT_FALSE(flash->flashing());
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i]->emission(), own[i]) << "and gets its own glow back";

    z->Damage(1000);
    EXPECT_EQ(ShownLabels(), (std::vector<std::string>{"+" + std::to_string(z->points), "1004"}));
}

// Starts from a quiet edge, tries three growing losses that each fade out fully, then drops the
// vehicle into the low-health range and samples the pulse.
TEST_F(Feedback, TheRedEdgeFlaresWithEachLossFadesAndPulsesAtLowHealth) {
    rt::GameObject* edgeObject = InGamePlay("DamageEdge");
    ASSERT_NE(edgeObject, nullptr);
    edgeObject->transform().parent()->gameObject().SetActive(true);  // the gameplay panel
    DamageEdge* edge = edgeObject->GetComponent<DamageEdge>();
    rt::Image* image = edgeObject->GetComponent<rt::Image>();
    ASSERT_TRUE(edge && image && image->overridePicture()) << "the glow picture is drawn when the edge wakes";
    // A known health of 100 keeps the later losses of 1 and 30 above the low-health limit. Below
    // it the edge would pulse, and the checks for a strength of exactly 0 would fail.
    vehicle->hp = 100;
    Run(0.1);
    EXPECT_EQ(edge->strength(), 0);
    EXPECT_EQ(image->color.a, 0);

    struct Case {
        const char* what;
        bool armour;
        float loss;
    };
    // The order matters: each flare is compared with the one before it, so the cases must run from
    // the weakest to the strongest.
    const Case cases[] = {{"a scratch on the armour", true, 1}, {"a scratch", false, 1}, {"a heavy blow", false, 30}};
    float previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.armour) vehicle->ChangeArmor(-c.loss);
        else vehicle->ChangeHP(-c.loss);
        engine->Frame(0.02);
        EXPECT_GT(edge->strength(), previous) << "bigger losses flare more; armour takes the edge off";
        // The picture's alpha is the strength scaled by the alpha of the edge's own colour, so a
        // strength of 1 gives that colour's full alpha and not more.
        EXPECT_NEAR(image->color.a, edge->strength() * edge->color.a, 1e-5);
        previous = edge->strength();
        Run(edge->fadeTime + 0.1);
        EXPECT_EQ(edge->strength(), 0) << "and fades";
    }

    // Lands the health 5 below the limit whatever it was before. With 69 left and a limit of 30,
    // the loss is 44 and 25 remain.
    vehicle->ChangeHP(-(vehicle->hp - edge->lowHealth + 5));
    // Waits until the flare of this loss has faded, so that the samples below measure the pulse
    // alone.
    Run(edge->fadeTime + 0.1);
    // The start values lie at the opposite ends, so the first sample replaces them. The loop
    // covers 100 frames of 0.02, that is 2 seconds, which must hold at least one whole pulse for
    // both extremes to be met.
    float low = 1, high = 0;
    for (int i = 0; i < 100; ++i) {
        engine->Frame(0.02);
        low = std::min(low, edge->strength());
        high = std::max(high, edge->strength());
    }
    EXPECT_NEAR(high, edge->pulseStrength, 0.02) << "low health pulses";
    EXPECT_LT(low, 0.02f);
}

// Moves the vehicle twice and checks that ring and arrow follow, then wrecks it and checks that
// the ring is gone.
TEST_F(Feedback, TheVehicleCarriesAGlowingRingAndAnArrowThatFollowIt) {
    PlayerMarker* marker = engine->FindObjectOfType<PlayerMarker>();
    ASSERT_NE(marker, nullptr);
    ASSERT_TRUE(marker->ring() && marker->arrow()) << "built when the vehicle spawns";
    for (rt::Vec3 to : {rt::Vec3(10, 0, 5), rt::Vec3(-20, 0, -3)}) {
        rt::Vec3 p = vehicle->transform().position() + to;
        vehicle->transform().SetPosition(p);
        Run(0.04);
        // The position is read again, because the frames just run may have moved the vehicle from
        // where it was put.
        p = vehicle->transform().position();
        const rt::Vec3 ring = marker->ring()->transform().position();
        EXPECT_NEAR(ring.x, p.x, 1e-3);
        EXPECT_NEAR(ring.z, p.z, 1e-3);
        // The ring's height is checked against the ground and not against the vehicle, so it must
        // not ride up with the body.
        EXPECT_NEAR(ring.y, 0.04f, 0.02f) << "on the arena's ground";
        const rt::Vec3 arrow = marker->arrow()->transform().position();
        EXPECT_NEAR(arrow.x, p.x, 1e-3);
        // The arrow bobs around its height, so the check uses the lowest point of the bob. A fixed
        // height would pass or fail with the moment of the sample.
        EXPECT_GT(arrow.y, p.y + marker->arrowHeight - marker->bobHeight - 1e-3f);
    }
    for (rt::MeshRenderer* bar : marker->ring()->GetComponentsInChildren<rt::MeshRenderer>()) {
        EXPECT_FALSE(bar->castShadows());
        EXPECT_EQ(bar->emission(), marker->ringColor);
    }
    vehicle->ChangeHP(-1000);
    Run(0.04);
    EXPECT_EQ(marker->ring(), nullptr) << "the wreck is not marked";
}

// ---------------------------------------------------------------------------
// Arrows towards the zombies out of view

TEST(OffscreenArrowPlacement, ArrowsSitOnTheInsetEdgeOnTheLineToTheirZombie) {
    // Inset by 40, the edge lies 460 to each side of the middle and 210 above and below it. The
    // expected positions below follow from those two half sizes.
    const rt::Vec2 screen{1000, 500};
    const float inset = 40, pi = std::numbers::pi_v<float>;
    // In seen, x and y are screen coordinates with y growing upwards and z is the depth, negative
    // behind the camera. The fields after arrow count only when an arrow is expected.
    struct Case {
        const char* what;
        rt::Vec3 seen;
        bool arrow;
        rt::Vec2 at;
        float angle;
        rt::Vec2 edge;
    };
    // The lower left corner case runs from the middle by (-1500, -1250). The scale to the edge is
    // the smaller of 460 / 1500 = 0.307 and 210 / 1250 = 0.168, so the bottom is met first, at x =
    // 500 - 252 = 248, y = 40. Behind the camera the offset (200, 0) is turned round to (-200, 0),
    // which puts the arrow on the left edge. With no offset at all there is no direction to
    // follow, so down is chosen.
    const Case cases[] = {
        {"on the screen", {500, 250, 10}, false, {}, 0, {}},
        {"on the screen's very edge", {1000, 0, 10}, false, {}, 0, {}},
        {"off the right", {1500, 250, 10}, true, {960, 250}, 0, {1, 0}},
        {"above", {500, 900, 10}, true, {500, 460}, pi / 2, {0, 1}},
        {"beyond the lower left corner", {-1000, -1000, 10}, true, {500 - 1500 * 0.168f, 40}, std::atan2(-1250.0f, -1500.0f), {0, -1}},
        {"behind the camera, right of the middle: mirrored", {700, 250, -5}, true, {40, 250}, pi, {-1, 0}},
        {"straight behind the camera: points down", {500, 250, -3}, true, {500, 40}, -pi / 2, {0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto placed = OffscreenArrows::Place(c.seen, screen, inset);
        ASSERT_EQ(placed.has_value(), c.arrow);
        if (!placed) continue;
        EXPECT_NEAR(placed->position.x, c.at.x, 0.5f);
        EXPECT_NEAR(placed->position.y, c.at.y, 0.5f);
        // Sine and cosine are compared instead of the angle, because pi and -pi are the same
        // direction but far apart as numbers.
        EXPECT_NEAR(std::cos(placed->angle), std::cos(c.angle), 1e-4);
        EXPECT_NEAR(std::sin(placed->angle), std::sin(c.angle), 1e-4);
        EXPECT_EQ(placed->edge, c.edge);
    }
}

// Goes from seven zombies, too many for arrows, to four of which three are out of view, and at
// last to none. In between it checks where the arrows are placed and where they are drawn.
TEST_F(Feedback, ArrowsPointAtTheLastFewZombiesOutOfView) {
    rt::GameObject* arrowsObject = InGamePlay("ZombieArrows");
    ASSERT_NE(arrowsObject, nullptr);
    OffscreenArrows* arrows = arrowsObject->GetComponent<OffscreenArrows>();
    ASSERT_NE(arrows, nullptr);
    arrowsObject->transform().parent()->gameObject().SetActive(true);  // the gameplay panel
    rt::Camera* camera = rt::Camera::main(*engine);
    ASSERT_NE(camera, nullptr);
    // The interface must work with the same screen size as the camera, or the arrows' positions
    // would be judged against another edge.
    engine->GetSystem<rt::UiSystem>()->SetScreenSize(rt::Camera::ScreenSize(*engine));

    // Zombies far to each side of the view and one straight ahead of the camera.
    const rt::Transform& view = camera->transform();
    const rt::Vec3 ahead = view.position() + view.forward() * 30.0f;
    const rt::Vec3 ground{ahead.x, 0, ahead.z};
    std::vector<QX_Enemy*> zombies;
    const auto add = [&](rt::Vec3 at) {
        QX_Enemy* z = engine->Instantiate(engine->templates().Get("Zombie_Walker"), at, rt::Quat{1, 0, 0, 0})->GetComponent<QX_Enemy>();
        // Standing still keeps each zombie on the side where it was put.
        z->moveSpeed = 0;
        zombies.push_back(z);
    };
    // The camera looks down at an angle or may be turned, so its right is flattened to the ground
    // before use. The large offsets then keep the zombies at height 0.
    const rt::Vec3 right = glm::normalize(rt::Vec3(view.right().x, 0, view.right().z));
    add(ground);
    add(ground + right * 200.0f);
    add(ground - right * 200.0f);
    // These four become indices 3 to 6. Destroying 3, 4 and 5 below leaves one in view (0), two on
    // the right (1 and 6) and one on the left (2).
    for (int i = 0; i < 4; ++i) add(ground + right * (300.0f + 10 * i));
    Run(0.04);  // the zombies find the vehicle in their first frame
    EXPECT_TRUE(arrows->shown().empty()) << "seven zombies: too many for arrows";

    // Taken away rather than killed: the wave would end with its first kill here.
    for (int i = 0; i < 3; ++i) engine->Destroy(&zombies[3 + i]->gameObject());
    engine->Frame(0.02);
    const rt::Canvas* canvas = Find("Canvas")->GetComponent<rt::Canvas>();
    // The arrows' positions are in canvas units, so the screen's pixels are divided by the
    // canvas's scale factor before the edges are compared.
    const rt::Vec2 size = rt::Camera::ScreenSize(*engine) / engine->GetSystem<rt::UiSystem>()->ScaleFactorOf(*canvas);
    ASSERT_EQ(arrows->shown().size(), 3u) << "four left; the one in view needs none";
    int leftSide = 0, rightSide = 0;
    for (const OffscreenArrows::Shown& s : arrows->shown()) {
        EXPECT_NE(s.zombie, &zombies[0]->gameObject());
        const bool onRight = std::abs(s.position.x - (size.x - arrows->margin)) < 1;
        const bool onLeft = std::abs(s.position.x - arrows->margin) < 1;
        EXPECT_TRUE(onLeft || onRight) << s.position.x;
        EXPECT_GT(s.position.y, 0);
        EXPECT_LT(s.position.y, size.y);
        // A cosine above 0.5 towards the arrow's own side means it points within 60 degrees of
        // straight outwards.
        EXPECT_GT(std::cos(s.angle) * (onRight ? 1 : -1), 0.5f) << "points outwards";
        (onRight ? rightSide : leftSide)++;
    }
    EXPECT_EQ(rightSide, 2);
    EXPECT_EQ(leftSide, 1);
    // Drawn where placed, and still on the screen when it changes shape before the
    // next placement (a turned phone).
    int drawn = 0;
    // No frame runs between the sizes, so the arrows keep their last placement and only the layout
    // reacts to the new shape.
    for (rt::Vec2 screen : {rt::Camera::ScreenSize(*engine), rt::Vec2(720, 1280), rt::Vec2(640, 360)}) {
        engine->GetSystem<rt::UiSystem>()->SetScreenSize(screen);
        drawn = 0;
        for (rt::Transform* child : arrowsObject->transform().children()) {
            // Arrows not in use are inactive or have no picture, and are not counted.
            if (!child->gameObject().activeSelf() || !child->gameObject().GetComponent<rt::Image>()->overridePicture()) continue;
            ++drawn;
            const auto r = engine->GetSystem<rt::UiSystem>()->ScreenRect(child->gameObject());
            ASSERT_TRUE(r);
            EXPECT_TRUE(r->min.x >= 0 && r->min.y >= 0 && r->max.x <= screen.x && r->max.y <= screen.y)
                << screen.x << "x" << screen.y;
        }
        EXPECT_EQ(drawn, 3);
    }
    // Puts back the camera's size before the next frame places arrows again.
    engine->GetSystem<rt::UiSystem>()->SetScreenSize(rt::Camera::ScreenSize(*engine));

    // The four zombies that are left; indices 3 to 5 were destroyed above and must not be touched
    // again.
    for (size_t i : {0u, 1u, 2u, 6u}) engine->Destroy(&zombies[i]->gameObject());
    engine->Frame(0.02);
    EXPECT_TRUE(arrows->shown().empty());
}

}  // namespace
}  // namespace game::test
