// Where widgets land: the rect rules, canvas scaling from the reference
// resolution, and a scene laid out for two window sizes.
#include "tests/platform/runtime/ui/UiFixture.h"

namespace rt::test {
namespace {

void ExpectRect(const ui::Rect& r, Vec2 min, Vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 0.01f);
    EXPECT_NEAR(r.min.y, min.y, 0.01f);
    EXPECT_NEAR(r.max.x, max.x, 0.01f);
    EXPECT_NEAR(r.max.y, max.y, 0.01f);
}

TEST(Layout, AnchorsPivotSizeAndPositionPlaceARect) {
    const ui::Rect parent{{100, 50}, {500, 250}};  // 400 x 200
    const struct {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Vec2 min, max;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {250, 130}, {350, 170}},
        {"moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {20, -10}, {100, 40}, {270, 120}, {370, 160}},
        {"top-right corner, pivot there", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 20}, {440, 220}, {490, 240}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 20}, {100, 50}, {150, 70}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}, {500, 250}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {110, 70}, {490, 230}},
        {"stretched across the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {100, 220}, {500, 250}},
        {"left half", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {100, 50}, {300, 250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRect(ui::PlaceRect(parent, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size), c.min, c.max);
    }
}

TEST(Layout, CanvasScaleFollowsWidthHeightOrABlend) {
    const struct {
        Vec2 screen, reference;
        float match, scale;
    } cases[] = {
        {{1600, 1200}, {800, 600}, 0, 2},      {{1600, 600}, {800, 600}, 0, 2},   {{1600, 600}, {800, 600}, 1, 1},
        {{1600, 600}, {800, 600}, 0.5f, 1.41421f}, {{400, 300}, {800, 600}, 0.5f, 0.5f}, {{800, 600}, {0, 0}, 0.5f, 1},
    };
    for (const auto& c : cases) EXPECT_NEAR(ui::ScaleFactor(c.screen, c.reference, c.match), c.scale, 1e-4f);
}

TEST(Layout, OffsetsMoveTheEdgesAndKeepTheOtherCorner) {
    RectTransform r;
    r.pivot = {0.25f, 0.5f};
    r.anchoredPosition = {10, 0};
    r.sizeDelta = {100, 40};
    EXPECT_EQ(r.offsetMin(), Vec2(-15, -20));
    EXPECT_EQ(r.offsetMax(), Vec2(85, 20));
    r.SetOffsetMin({-5, -30});
    EXPECT_EQ(r.offsetMin(), Vec2(-5, -30));
    EXPECT_EQ(r.offsetMax(), Vec2(85, 20));
    r.SetOffsetMax({95, 10});
    EXPECT_EQ(r.offsetMin(), Vec2(-5, -30));
    EXPECT_EQ(r.offsetMax(), Vec2(95, 10));
}

class CanvasLayout : public UiTest {};

TEST_F(CanvasLayout, AnchorsAndScalingPlaceWidgetsForTwoWindowSizes) {
    LoadTestCanvas();
    GameObject* play = Find("Canvas/Panel/Play");
    GameObject* title = Find("Canvas/Panel/Title");
    ASSERT_TRUE(play && title);
    // Laid out for 800 x 600 following the width: the reference size is one to one.
    ExpectRect(*ui->ScreenRect(*play), {280, 345}, {520, 415});
    ExpectRect(*ui->ScreenRect(*title), {100, 30}, {700, 120});

    // Twice as wide and tall: everything doubles.
    ui->SetScreenSize({1600, 1200});
    ExpectRect(*ui->ScreenRect(*play), {560, 690}, {1040, 830});
    ExpectRect(*ui->ScreenRect(*title), {200, 60}, {1400, 240});

    // A wide window of the same width: the scale stays 2 (width), the button stays
    // centred and the title stays pinned to the top edge.
    ui->SetScreenSize({1600, 800});
    ExpectRect(*ui->ScreenRect(*play), {560, 490}, {1040, 630});
    ExpectRect(*ui->ScreenRect(*title), {200, 60}, {1400, 240});
    ExpectRect(*ui->ScreenRect(*Find("Canvas/Panel")), {0, 0}, {1600, 800});
}

TEST_F(CanvasLayout, TransformsScaleAboutThePivotAndHiddenObjectsHaveNoRect) {
    Canvas* canvas = MakeCanvas();
    GameObject* box = MakeRect(canvas->gameObject(), "Box", {0, 0}, {100, 100});
    box->transform().SetLocalScale({0.5f, 2, 1});
    box->transform().SetLocalPosition({10, 0, 0});
    ExpectRect(*ui->ScreenRect(*box), {385, 200}, {435, 400});
    box->SetActive(false);
    EXPECT_FALSE(ui->ScreenRect(*box));
    box->SetActive(true);
    canvas->SetEnabled(false);
    EXPECT_FALSE(ui->ScreenRect(*box));
}

TEST_F(CanvasLayout, WorldCanvasesAreDrawnWhereTheyStand) {
    // A camera looking along +Z from the origin, 100 pixels per unit at distance 1.
    ui->SetWorldToScreen([](Vec3 p) -> std::optional<Vec3> {
        if (p.z <= 0.01f) return std::nullopt;
        return Vec3(400 + 100 * p.x / p.z, 300 - 100 * p.y / p.z, p.z);
    });
    auto* canvas = engine.CreateObject("Bar")->AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::WorldSpace;
    auto* r = canvas->gameObject().AddComponent<RectTransform>();
    r->sizeDelta = {200, 40};
    canvas->transform().SetLocalScale(Vec3(0.01f));  // 2 x 0.4 world units
    canvas->transform().SetPosition({1, 2, 2});
    // At distance 2 a unit is 50 pixels: 100 x 20 pixels around (450, 200).
    ExpectRect(*ui->ScreenRect(canvas->gameObject()), {400, 190}, {500, 210});
    canvas->transform().SetPosition({0, 0, -5});  // behind the camera
    EXPECT_FALSE(ui->ScreenRect(canvas->gameObject()));
}

TEST_F(CanvasLayout, SmallScreensScaleTheWholeLayoutUpInsteadOfShrinkingTextBelowItsFloor) {
    Canvas* canvas = MakeCanvas({1280, 720});
    GameObject* panel = MakeRect(canvas->gameObject(), "Panel", {0, 0}, {600, 250});
    MakeRect(*panel, "Title", {0, 50}, {500, 60})->AddComponent<Text>()->fontSize = 40;
    GameObject* hint = MakeRect(*panel, "Hint", {0, 0}, {500, 30});
    hint->AddComponent<Text>()->fontSize = 16;
    hint->SetActive(false);  // hidden texts count too: the scale does not jump between panels
    const struct {
        Vec2 screen;
        float minimumTextSize, scale;
    } cases[] = {
        {{1280, 720}, 12, 1},      // 16 pixels: above the floor
        {{2560, 1440}, 12, 2},     // larger screens keep scaling up
        {{640, 360}, 12, 0.75f},   // 0.5 would draw the hint at 8 pixels
        {{640, 360}, 0, 0.5f},     // no floor
        {{320, 180}, 14, 0.875f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " floor " << c.minimumTextSize);
        canvas->minimumTextSize = c.minimumTextSize;
        ui->SetScreenSize(c.screen);
        EXPECT_NEAR(ui->ScaleFactorOf(*canvas), c.scale, 1e-4f);
        // The panel keeps its canvas size, centred: the screen shows fewer canvas units.
        const ui::Rect r = *ui->ScreenRect(*panel);
        EXPECT_NEAR(r.size().x, 600 * c.scale, 0.01f);
        EXPECT_NEAR(r.center().x, c.screen.x / 2, 0.01f);
    }
}

TEST_F(CanvasLayout, PortraitScreensUseThePortraitReferenceAndPortraitPlacements) {
    Canvas* canvas = MakeCanvas({1280, 720});
    // Landscape: a bar across the bottom; portrait: a card in the top half.
    GameObject* bar = MakeRect(canvas->gameObject(), "Bar", {0, 20}, {600, 100}, {0.5f, 0}, {0.5f, 0});
    bar->GetComponent<RectTransform>()->pivot = {0.5f, 0};
    auto* portrait = bar->AddComponent<PortraitRect>();
    portrait->anchorMin = {0, 1};
    portrait->anchorMax = {1, 1};
    portrait->pivot = {0.5f, 1};
    portrait->anchoredPosition = {0, -10};
    portrait->sizeDelta = {-40, 300};
    GameObject* plain = MakeRect(canvas->gameObject(), "Plain", {0, 0}, {100, 100});

    ui->SetScreenSize({720, 1280});
    engine.application().orientation = ScreenOrientation::LandscapeLeft;  // fixed by hand: the shape does not count
    EXPECT_NEAR(ui->ScaleFactorOf(*canvas), 1, 1e-4f) << "the blend of 0.5625 (width) and 1.78 (height)";
    ExpectRect(*ui->ScreenRect(*bar), {60, 1160}, {660, 1260});

    for (ScreenOrientation o : {ScreenOrientation::Portrait, ScreenOrientation::PortraitUpsideDown}) {
        engine.application().orientation = o;
        EXPECT_TRUE(ui->portraitLayout());
        // The reference turned on its side: 720 x 1280 is one to one.
        EXPECT_NEAR(ui->ScaleFactorOf(*canvas), 1, 1e-4f);
        ExpectRect(*ui->ScreenRect(*bar), {20, 10}, {700, 310});
        ExpectRect(*ui->ScreenRect(*plain), {310, 590}, {410, 690});
    }
    canvas->portraitReferenceResolution = {1080, 1920};
    EXPECT_NEAR(ui->ScaleFactorOf(*canvas), 720.0f / 1080, 1e-4f);
    engine.application().orientation = ScreenOrientation::LandscapeLeft;
    EXPECT_FALSE(ui->portraitLayout());
}

}  // namespace
}  // namespace rt::test
